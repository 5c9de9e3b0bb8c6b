#pragma once
// While the strip stays above other windows, the program's boxes (its message boxes and reminders,
// all modal) are kept above with it, so that they open over the strip: a box under it would hold the
// keyboard unseen. The program's ordinary windows stay ordinary: another window, the program's own
// included, may come over them, and none of them may cover the strip. Unticking the choice returns
// the boxes open then to ordinary windows.

#include <QObject>
#include <QPointer>

class QWidget;

class KeepAbove : public QObject {
public:
    // Watches every window of the program from now on; `strip` is the window that stays on top.
    explicit KeepAbove(QWidget* strip);

    // Keeps the boxes above (true) or lets them be ordinary windows again, those open now included.
    void setOn(bool on);
    bool isOn() const { return m_on; }

    // Whether the window is one of the boxes that go above a strip on top: a modal window.
    static bool isBox(const QWidget* window);

    // Menus, tooltips and the like: they close with their window and are nobody's to stack.
    static bool isTransient(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(QWidget* window) const;
    enum class Restack {
        Always,
        // After the window system told of a window of the program moved among the others, by the
        // program or by another one (a task switcher, a script), or of a window manager that came
        // or went.
        WhenOutOfOrder,
    };
    void restackWithoutManager(Restack when) const;
    // Whether a window of the program stands over the strip, or a box under it, as the window system
    // stacks them.
    bool outOfOrder() const;

    QPointer<QWidget> m_strip;
    bool m_on = false;
};
