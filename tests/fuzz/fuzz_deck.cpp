// A deck as the stand-in engine reads it, and its definitions evaluated over
// a few time steps.

#include "engine/Deck.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i] != '\r')
            lines.back().push_back(char(data[i]));
    }
    const zavavu::Deck deck = zavavu::readDeck(lines);
    if (!deck.errors.empty())
        return 0;
    std::vector<double> slots(size_t(deck.slotCount()), 0.0);
    for (int step = 0; step < 3; ++step) {
        slots[0] = deck.start + step * deck.step;
        for (size_t k = 0; k < deck.definitions.size(); ++k)
            slots[k + 1] = deck.definitions[k].expression->evaluate(slots);
    }
    return 0;
}
