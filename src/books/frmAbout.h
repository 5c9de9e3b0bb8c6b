#pragma once
// The About window: a short guide to the whole program.

#include "books/WindowSkin.h"
#include "toolkit/Controls.h"

class frmAbout : public books::WindowSkin {
    Q_OBJECT
public:
    // The single window, loaded (and shown) on first use.
    static frmAbout* instance();
    // What the strip's About picture does: open the window, or bring it to the front when it is open.
    static void showWindow();
    static bool isLoaded();

    tk::MultiLineTextBox* Text1 = nullptr;

protected:
    void forgetInstance() override;

private:
    frmAbout();
    void Form_Load();
};
