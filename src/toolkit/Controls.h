#pragma once
// Thin wrappers over Qt widgets that behave the way the windows rely on:
// - a change reaction (`Change`) runs only when the text really changes, whoever writes it;
// - a text box's maximum length also cuts a text that the program puts in;
// - selecting a list row or an option button from the program raises the same `Click` as the user's click;
// - typed characters pass a `KeyPress` filter that may change or drop them (code 0 drops).
// Geometry is given in twips, as the layouts were drawn.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
class QPainter;
class QStyleOptionButton;
#include <QRadioButton>
#include <QTimer>
#include <functional>

class QKeyEvent;

namespace tk {

// Places a widget by twips (left, top, width, height) relative to its parent.
void place(QWidget* w, int left, int top, int width, int height);

// The font stepped down by quarter points, from its own size, until each text fits `width` pixels on one
// line, and, when `height` is given, its whole height (ascent and descent) fits `height` pixels: the
// stand-ins for the fonts the layouts were drawn with run wider and taller than those did.
QFont fittedFont(QFont font, const QStringList& texts, int width, int height = 0);

// Shows a modeless window, or brings it back to the front when it is already open.
void bringToFront(QWidget* window);

// The filter of typed characters: receives the character code (13 Enter, 8 Backspace, 27 Escape,
// control characters as Ctrl+letter codes, otherwise the Unicode value) and may set it to 0 to drop it
// or to another code to type that one instead.
using KeyPressFilter = std::function<void(int& keyAscii)>;

// The character code a key press types, as the KeyPress filters receive it; -1 for keys that type nothing.
int keyAsciiOf(const QKeyEvent* e);

// Single-line text box.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    // Cut to the maximum length like typed text; Change fires only when the text differs.
    void setText(const QString& text);
    void setMaxLength(int n);   // 0 = no limit
    void setKeyPress(KeyPressFilter filter) { m_keyPress = std::move(filter); }
    void setLocked(bool locked) { setReadOnly(locked); }
signals:
    void Change();
    void GotFocus();
    void LostFocus();
    // Also without a button pressed once mouse tracking is on.
    void MouseMove(Qt::MouseButtons buttons, QPoint pos);
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
private:
    void emitIfChanged();
    QString m_last;
    KeyPressFilter m_keyPress;
};

// Multi-line text box (scroll bars as asked).
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);
    QString Text() const { return toPlainText(); }
    void setText(const QString& text);
    void setMaxLength(int n) { m_maxLength = n; }
    void setKeyPress(KeyPressFilter filter) { m_keyPress = std::move(filter); }
    // Every line, whatever text is put in later, reads from the right and stands at the right edge,
    // wrapped at words: Arabic paragraphs, and rows of digits under Arabic headings.
    void setRightToLeftLines();
    // Selected text, start and length as the program reads them.
    QString SelText() const;
    int SelLength() const;
signals:
    void Change();
    void GotFocus();
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
private:
    void emitIfChanged();
    QString m_last;
    int m_maxLength = 0;
    KeyPressFilter m_keyPress;
};

// Label whose Change runs only on a real change of its caption.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& caption, QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    void setBackColor(const QColor& c);
    void setForeColor(const QColor& c);
signals:
    void Change();
    void Click();
protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Plain captions are laid out in the label's own direction: a line of times under a right-to-left
    // line of prayer names must read from the right too, though digits carry no direction of their own.
    void paintEvent(QPaintEvent* e) override;
};

// Clickable picture (also used as a picture button).
class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);
    void setPicture(const QPixmap& pm);
    // The picture is drawn the first time the control is painted: a picture under the folded part of a
    // window costs nothing until it is unfolded.
    void setPictureOnFirstPaint(std::function<QPixmap()> draw);
signals:
    void Click();
    void MouseDown(Qt::MouseButton button, QPoint pos);
    void MouseUp(Qt::MouseButton button, QPoint pos);
protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
private:
    std::function<QPixmap()> m_drawPicture;
};

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption = QString(), QWidget* parent = nullptr);
    // Raises Click as a user's press does.
    void Value() { if (isEnabled()) emit Click(); }
signals:
    void Click();
protected:
    // Captions wrap onto more lines when the button is too narrow, as the drawn layouts expect.
    void paintEvent(QPaintEvent* e) override;
    // Enter and the keypad's Enter press a focused button, as Space does.
    void keyPressEvent(QKeyEvent* e) override;
private:
    void drawFocusMark(QPainter& p, const QStyleOptionButton& opt) const;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    // Setting the value from the program raises Click when it changes, as a user's click does.
    void setValue(bool checked);
signals:
    void Click();
};

// Option button: selecting one from the program runs its Click only when it was not selected before,
// and deselects the others of its parent without running theirs.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void setValue(bool selected);
signals:
    void Click();
};

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    void AddItem(const QString& item);
    void AddItems(const QStringList& items);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    QStringList Items() const;
    int ListIndex() const { return currentRow(); }
    // Selecting a row from the program raises Click, as the user's click does; -1 clears the selection.
    void setListIndex(int index);
    // The text of the selected row ("" when none).
    QString Text() const;
    // Selects the first row equal to the text (raising Click); false when there is none.
    bool selectText(const QString& text);
    void setSorted(bool sorted);
signals:
    void Click();
    void DblClick();
protected:
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool m_inSelect = false;
    int m_rowBeforePress = -1;
    bool m_inMousePress = false;
};

// Drop-down combo box with an editable text.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr, bool editable = true);
    void AddItem(const QString& item) { addItem(item); }
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    QString List(int index) const { return itemText(index); }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);
    QString Text() const { return currentText(); }
    void setText(const QString& text);
signals:
    // A choice from the list: its popup, the arrow keys or the wheel. Qt also activates an editable
    // chooser when the focus leaves it (or Enter is pressed) with a text equal to an item; the shown
    // text is then only passed through, not chosen, and raises no Click.
    void Click();
    void Change();
protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
private:
    QString m_last;
    bool m_finishingEdit = false;
};

class Frame : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(const QString& caption = QString(), QWidget* parent = nullptr);
};

// A timer with the Enabled switch of the layouts: on starts counting anew, off stops it.
// Handlers that stand for one-shot timers switch it off in their tick.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(int intervalMs = 1000, QObject* parent = nullptr);
    bool Enabled() const { return m_timer.isActive(); }
    void setEnabled(bool on);
    int Interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    // Runs the tick now, for tests and for callers that want the work at once.
    void fire() { emit Tick(); }
signals:
    void Tick();
private:
    QTimer m_timer;
};

} // namespace tk
