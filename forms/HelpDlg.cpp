/*
 * The item-help dialog is a read-only text box that always shows its scroll bar, above an OK
 * button that accepts. FormActivate takes its caption from the first item of Form whose help
 * number matches, then shows a not-found note, a no-help note, or the topic's text. GetHelpText
 * reopens the file named by HelpFileName(FileName) and shows ReadHelpTopic's text for topic n, or
 * HelpTopicText of an empty text when the file cannot be opened.
 */
#include "forms/HelpDlg.h"

#include "forms/Formik.h"
#include "forms/logic/HelpText.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

THelpDlg::THelpDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    Info1 = new QPlainTextEdit(this);
    Info1->setObjectName(QStringLiteral("Info1"));
    Info1->setReadOnly(true);
    Info1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Info1);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    layout->addWidget(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 300);
    OKBtn->setFocus();
}

void THelpDlg::FormActivate()
{
    if (Form) {
        // Without Form, or without a matching item, the dialog keeps the caption it had.
        for (const auto& entry : Form->Items) {
            if (entry->Item.HelpNumber == HelpNumber) {
                setWindowTitle(entry->Item.Label);
                break;
            }
        }
    }
    Info1->clear();
    const QString name = HelpFileName(FileName);
    if (!isFile(name)) {
        Info1->setPlainText(QStringLiteral("File ") + name + QStringLiteral(" was not found."));
        return;
    }
    // The file is read through the platform's one reader, and only as far
    // as the topic goes.
    QFile file;
    // A failed open sets HelpNumber to -1, not 0, so GetHelpText still runs and shows what
    // HelpTopicText gives for an empty text.
    if (!openForReading(file, name))
        HelpNumber = -1;
    // Topic 0 marks an item without help, and its text is not looked up.
    if (HelpNumber == 0)
        Info1->setPlainText(QStringLiteral("Help is not available for this entry."));
    else
        GetHelpText(HelpNumber);
}

void THelpDlg::GetHelpText(int n)
{
    QFile file;
    if (!openForReading(file, HelpFileName(FileName))) {
        Info1->setPlainText(HelpTopicText(QString(), n));
        return;
    }
    Info1->setPlainText(ReadHelpTopic(file, n));
}

}  // namespace kvl
