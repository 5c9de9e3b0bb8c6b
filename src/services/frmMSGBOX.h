#pragma once
// The program's own message box: a navy window with a white header band that holds an icon and a
// heading, a message area with white text, plain or with a scroll bar, and a close button.
// MyMessage::ShowMessage creates one for each message, fills it and shows it modally.

#include <QAbstractButton>
#include <QDialog>

class QFrame;
class QLabel;
class QTextEdit;
namespace tk { class Image; }

class frmMSGBOX : public QDialog {
    Q_OBJECT
public:
    explicit frmMSGBOX(QWidget* parent = nullptr);

    // Closes the box; the only way the program closes it.
    void Command1_Click();

    // Puts the text into a message area, right-aligned, replacing what it held.
    static void putText(QTextEdit* box, const QString& text);

    QWidget* Shape1;          // the white header band
    tk::Image* Picture1;      // the icon shown
    QLabel* Label1;           // the heading
    QFrame* Frame1;           // the rule under the band
    QTextEdit* lblMessage;    // the plain message
    QTextEdit* lblscrollbars; // the scrolled message
    QLabel* Label2;           // the sub-heading, under the message areas
    QFrame* Frame2;           // the rule above the button
    QAbstractButton* Command1;
    tk::Image* Picture2;      // holds the default icon
    tk::Image* Image1[12];    // the twelve icons

protected:
    // Enter and Escape close the box as "اغلاق" does.
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

public:
    static constexpr int WidthTw = 10905;
    static constexpr int HeightTw = 4875;
};
