#pragma once

// The buffers that the engine fills on its first call, as the runner hands
// them to the online plotter: settings (start, stop and step first),
// values, curve labels and titles, and the step count from the times.

#include "runner/logic/EngineCalls.h"
#include "runner/logic/OnlinePlot.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvlfuzz {

struct EngineInput {
    std::vector<double> settings = std::vector<double>(1000, 0.0);
    std::vector<double> values = std::vector<double>(1000, 0.0);
    std::vector<char> labels = std::vector<char>(2000, '\0');
    std::vector<char> titles = std::vector<char>(750, '\0');

    // The buffers in order from the bytes; what the bytes do not reach
    // stays 0. False when the times give no step count, as the runner then
    // stops before it plots (or more steps than a quick input should run).
    bool Fill(const uint8_t* data, size_t size)
    {
        const auto take = [&](void* to, size_t n) {
            const size_t k = std::min(n, size);
            if (k == 0)
                return;
            std::memcpy(to, data, k);
            data += k;
            size -= k;
        };
        take(settings.data(), settings.size() * sizeof(double));
        take(values.data(), values.size() * sizeof(double));
        take(labels.data(), labels.size());
        take(titles.data(), titles.size());
        const auto steps = korval::ComputeNSteps(settings[0], settings[1], settings[2]);
        if (!steps || *steps < 1 || *steps > 100000)
            return false;
        nSteps = *steps;
        return true;
    }

    korval::EngineBuffers Buffers() const
    {
        korval::EngineBuffers b;
        b.settings = settings.data();
        b.values = values.data();
        b.labels = labels.data();
        b.titles = titles.data();
        b.nSteps = nSteps;
        b.startTime = settings[0];
        b.stopTime = settings[1];
        return b;
    }

    int nSteps = 1;
};

}  // namespace kvlfuzz
