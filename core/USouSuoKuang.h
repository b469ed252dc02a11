#pragma once
// The search box of the lists and choosers: a line edit ("Edit_Query") and, where the list can
// be searched by a barcode scanner, the check box "扫码" ("CheckBox_SaoMa").
//
// Search mode: Search(text) whenever the person changes the text (or at every change of the
// text, also by the program, as the dialog asks), with the cleaned text
// (TzqkFunPack::CleanSearchText; may be empty).
// Scan mode: a scanner types the code and ends it with Enter; only Enter with a non-empty text
// searches. Down in the box moves the focus to the grid given by SetGrid. The box leaves Enter
// to its dialog; the dialog asks EnterChooses() whether Enter should take the current row.

#include <QWidget>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;

class TSouSuoKuang : public QWidget {
    Q_OBJECT
public:
    enum class Trigger {
        // search after each change the person makes: a key, the input method's committed
        // Chinese text (which comes without key events), paste, the clear button. Keys that
        // change nothing (arrows, Shift) do not query again.
        Typing,
        TextChange // at every change of the text, also when set by the program
    };

    explicit TSouSuoKuang(QWidget *parent = nullptr, bool withScanMode = false, Trigger trigger = Trigger::Typing);

    QLineEdit *Edit() const { return m_edit; }
    // Null when the box has no scan mode.
    QCheckBox *ScanCheckBox() const { return m_scan; }
    bool IsScanMode() const;
    void SetScanMode(bool on);
    // The box's text trimmed and cleaned of SQL command words.
    QString SearchText() const;
    // Where Down in the box moves the focus.
    void SetGrid(QAbstractItemView *grid) { m_grid = grid; }
    // Whether Enter pressed now should take the current row: not while scan mode is on and the
    // box has the focus (that Enter searches).
    bool EnterChooses() const;
    // Focuses the box with its text selected, ready for the next search or scan.
    void FocusAndSelect();

    static const QString SearchPrompt;     // "智能检索区" (a box with scan mode)
    static const QString PlainPrompt;      // "智能检索" (a box without)
    static const QString ScanPrompt;       // "扫码区{需回车}"
    static const QString KeyHint;          // "上下键选择,回车键确认,ESC键放弃"
    // Longest text the box takes: more than any name, code or number searched.
    static constexpr int MaxLength = 200;

signals:
    void Search(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scanModeToggled(bool on);

    QLineEdit *m_edit = nullptr;
    QCheckBox *m_scan = nullptr;
    QAbstractItemView *m_grid = nullptr;
};
