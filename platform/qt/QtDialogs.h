#pragma once

// The interactive dialog seam: real Qt dialogs.

#include "platform/Dialogs.h"

class QPrinter;

namespace kvl {

class QtDialogs final : public DialogSeam {
public:
    Button message(const MessageRequest& request) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseDirectory(const QString& caption,
                                           const QString& startDir) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QColor> chooseColor(const QColor& initial,
                                      const QList<QColor>& customColors) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    bool printerSetup() override;
    Button runModal(QDialog& dialog) override;
    void beep(int soundValue) override;
};

// The one printer of the program: the printer setup dialog sets it up and
// every print job uses it.
QPrinter& sharedPrinter();
// Sends every following print job of the program to the PDF file path.
void PrintToPdfFile(const QString& path);

}  // namespace kvl
