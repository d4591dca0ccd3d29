#pragma once

// The tests' recording dialog seam: it keeps every request it gets, whole
// and in order, and answers through the seam it wraps (a ScriptedDialogs
// holding a test's answers) or, wrapping none, with fixed answers: a message
// gets `answer`, every other dialog is cancelled. It needs only the seam's
// interface, so logic tests that link no widgets use it too.

#include "platform/Dialogs.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kvltest {

class RecordingDialogs final : public kvl::DialogSeam {
public:
    explicit RecordingDialogs(kvl::DialogSeam* answers = nullptr) : answers_(answers) {}

    // Every message box asked, and its text alone.
    QList<kvl::MessageRequest> messages;
    QStringList texts;
    // The open dialogs asked.
    QList<kvl::FileDialogRequest> opens;
    // The custom colours that the last colour dialog got.
    QList<QColor> customColors;
    // The value of every beep.
    QList<int> beeps;
    // One letter for each message ('m') and beep ('b'), in the order asked.
    QString order;
    // The answer to a message when no seam is wrapped.
    kvl::Button answer = kvl::Ok;

    void clear()
    {
        messages.clear();
        texts.clear();
        opens.clear();
        customColors.clear();
        beeps.clear();
        order.clear();
    }

    kvl::Button message(const kvl::MessageRequest& r) override
    {
        messages.append(r);
        texts.append(r.text);
        order += QLatin1Char('m');
        return answers_ ? answers_->message(r) : answer;
    }
    kvl::FileDialogResult openFile(const kvl::FileDialogRequest& r) override
    {
        opens.append(r);
        return answers_ ? answers_->openFile(r) : kvl::FileDialogResult{};
    }
    kvl::FileDialogResult saveFile(const kvl::FileDialogRequest& r) override
    {
        return answers_ ? answers_->saveFile(r) : kvl::FileDialogResult{};
    }
    std::optional<QString> chooseDirectory(const QString& caption,
                                           const QString& startDir) override
    {
        return answers_ ? answers_->chooseDirectory(caption, startDir) : std::nullopt;
    }
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override
    {
        return answers_ ? answers_->inputBox(caption, prompt, initial) : std::nullopt;
    }
    std::optional<QColor> chooseColor(const QColor& initial,
                                      const QList<QColor>& custom) override
    {
        customColors = custom;
        return answers_ ? answers_->chooseColor(initial, custom) : std::nullopt;
    }
    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        return answers_ ? answers_->chooseFont(initial) : std::nullopt;
    }
    bool printerSetup() override { return answers_ && answers_->printerSetup(); }
    kvl::Button runModal(QDialog& dialog) override
    {
        return answers_ ? answers_->runModal(dialog) : kvl::Cancel;
    }
    void beep(int value) override
    {
        beeps.append(value);
        order += QLatin1Char('b');
        if (answers_)
            answers_->beep(value);
    }

private:
    kvl::DialogSeam* answers_ = nullptr;
};

}  // namespace kvltest
