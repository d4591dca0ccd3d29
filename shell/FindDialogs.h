#pragma once

// Small modeless find and replace dialogs: the text windows keep one of each
// and search through their signals.

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvl {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    // frDown, frMatchCase and frWholeWord of shell/logic/SearchBuffer.h.
    int Options() const;
    void SetOptions(int options);
    // The viewer's dialog offers no whole-word search.
    void SetWholeWordHidden(bool hidden);

    QLineEdit* FindEdit = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeWord = nullptr;
    QGroupBox* Direction = nullptr;
    QRadioButton* Up = nullptr;
    QRadioButton* Down = nullptr;
    QPushButton* FindNextButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // Only in the replace dialog; nullptr in the find dialog.
    QLineEdit* ReplaceEdit = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* ReplaceAllButton = nullptr;

signals:
    void FindNext();

protected:
    // Each opening selects the search text, so that typing replaces it.
    void showEvent(QShowEvent* event) override;

    // withReplace: the replace dialog's layout (a replace box, Replace and
    // Replace All, and no direction: it always searches forwards).
    TFindDialog(const QString& caption, bool withReplace, QWidget* parent);
};

class TReplaceDialog : public TFindDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget* parent = nullptr);

    QString ReplaceText() const;

signals:
    void Replace();
    void ReplaceAll();
};

}  // namespace kvl
