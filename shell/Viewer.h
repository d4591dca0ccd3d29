#pragma once

// The read-only text viewer: listings and plot-data files (kind 3000) and
// output files (kind 6000).

#include "shell/ChildForm.h"

#include <QString>

class QPaintEvent;
class QPlainTextEdit;
class QShowEvent;

namespace kvl {

class TFindDialog;

class TViewForm : public TChildForm {
    Q_OBJECT
public:
    explicit TViewForm(TChildHost& host, QWidget* parent = nullptr);   // kind 3000
    ~TViewForm() override;

    // Sets the file name and the caption and loads the text; an error box
    // naming the file and false when it cannot be read.
    bool LoadFile(const QString& fileName);
    // LoadFile in two steps, as TEditForm's ReadFile and FillEditor.
    bool ReadFile(const QString& fileName);
    void FillViewer();
    QString FileName() const override;
    void SetKind(int kind);
    void Find();
    void ApplyEditorFont();
    // Prints every line in "MS LineDraw", the size the print job set.
    void Print(TPrintJob& job) override;
    bool CanPrint() const override { return true; }
    // Opens large enough for 80 columns and 25 lines of its font.
    QSize OpeningClientSize() const override { return TextClientSize(Viewer); }
    // The Edit menu: Copy and Find; Search Again finds again whatever the
    // last search was.
    void EditCopy() override;
    QWidget* FindDialogWindow() const override;
    void SearchAgain(bool lastFind, bool lastReplace) override;

    QPlainTextEdit* Viewer = nullptr;
    TFindDialog* FindDialog = nullptr;   // searches down; no whole-word box

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString FileName_;
    QString PendingText_;
};

}  // namespace kvl
