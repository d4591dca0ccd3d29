#pragma once

// The Setup dialog: the settings of KVLSHELL.DFT and the run flags of
// CNFGKV.KVL on six pages. Every way of closing it applies the changes.

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QIcon>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kvl {

// A box that shows a colour and reports a press of the mouse. It keeps the
// stored colour number whole (a system colour's high byte included) until
// another colour is chosen.
class TColorBox final : public QFrame {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    uint32_t value() const { return value_; }
    void setValue(uint32_t value);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::black;
    uint32_t value_ = 0;
};

class TSetupDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TSetupDlg(QWidget* parent = nullptr);

    // Loads the settings from ProgramDir/KVLSHELL.DFT. When the file is
    // missing shows "Please copy the KVLSHELL.DFT file into the " + ProgramDir
    // + " directory." (kind 0, beep) and returns false: the caller ends the
    // program.
    static bool ReadDFT();
    // Fills the controls; false (after the message) when CNFGKV.KVL is
    // missing: the caller then does not show the dialog.
    bool FormActivate();
    void OKBtnClick();      // applies (OK and Cancel alike) and accepts
    void StoreClick();      // OKBtnClick, then writes KVLSHELL.DFT

    // Set by the main window: convert the open form-view input forms (old,
    // new unit system), and repaint the last text editor with the new font.
    // Either may be empty.
    std::function<void(int oldUnits, int newUnits)> ConvertFormUnits;
    std::function<void()> EditorFontChanged;

    // The glyph of link button index (1 to 4), or of the hidden default
    // button (0), for the input forms' application buttons.
    QIcon LinkGlyph(int index) const;

public slots:
    // Escape and the window's close box apply like Cancel, which is OK.
    void reject() override;

private:
    void TabSetClick(int index);
    void SpeedButton1Click(int tag);
    void Color1BoxMouseDown(int tag);
    void ComboBox1Click(int tag, int index);
    void LoadGlyph(int tag, const QString& file);

    QTabBar* TabSet_ = nullptr;
    QStackedWidget* Notebook_ = nullptr;
    std::array<QCheckBox*, 7> ConfigBoxes_{};
    QRadioButton* Sib_ = nullptr;
    QRadioButton* English_ = nullptr;
    QCheckBox* Header_ = nullptr;
    QCheckBox* SimCard_ = nullptr;
    QLineEdit* Compile_ = nullptr;
    QLineEdit* Build_ = nullptr;
    QLineEdit* DosCommand_ = nullptr;
    std::array<QLineEdit*, 6> Directories_{};
    QLabel* DorvikLabel_ = nullptr;
    std::array<QLineEdit*, 4> LinkFiles_{};
    std::array<QToolButton*, 5> SpeedButtons_{};   // 0 is the hidden default
    QComboBox* FontBox_ = nullptr;
    QSpinBox* SizeSpin_ = nullptr;
    std::array<TColorBox*, 4> ColorBoxes_{};
    std::array<QComboBox*, 4> StyleBoxes_{};
};

}  // namespace kvl
