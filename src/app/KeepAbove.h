#pragma once
// While the strip stays above other windows, the program's own windows and boxes stay above with it:
// each window, message box and reminder that shows is kept above as the strip is, so that it opens
// over the strip (a box under it would hold the keyboard unseen), and unticking the choice returns
// them all to ordinary windows.

#include <QObject>
#include <QPointer>

class QWidget;

class KeepAbove : public QObject {
public:
    // Watches every window of the program from now on; `strip` is the window that stays on top.
    explicit KeepAbove(QWidget* strip);

    // Keeps the windows above (true) or lets them be ordinary windows again, those open now included.
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(QWidget* window) const;

    QPointer<QWidget> m_strip;
    bool m_on = false;
};
