#pragma once
// The About window: a short guide to the whole program.

#include "books/WindowSkin.h"
#include "toolkit/Controls.h"

class frmAbout : public books::SingleSkinnedWindow<frmAbout> {
    Q_OBJECT
public:
    tk::MultiLineTextBox* Text1 = nullptr;

private:
    friend class tk::SingleWindow<frmAbout>;
    frmAbout();
    void Form_Load();
    void layoutContent() override;
};
