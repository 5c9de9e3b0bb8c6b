#pragma once
// The biographies of the Fourteen Infallibles, one at a time, chosen from a column of names.

#include <array>

#include "books/WindowSkin.h"
#include "toolkit/Controls.h"

class QScrollArea;

class frmSera : public books::SingleSkinnedWindow<frmSera> {
    Q_OBJECT
public:
    static constexpr int BiographyCount = 14;


    // The biography boxes, index as in the table of biographies (0 the Prophet, 1 Imam Ali, 2 Fatima, ...).
    std::array<tk::MultiLineTextBox*, BiographyCount> Text1{};
    // The choice labels, top to bottom: Label4, Label2, Label3, Label5 ... Label15.
    tk::Label* Label2 = nullptr;
    tk::Label* Label3 = nullptr;
    tk::Label* Label4 = nullptr;
    tk::Label* Label5 = nullptr;
    tk::Label* Label6 = nullptr;
    tk::Label* Label7 = nullptr;
    tk::Label* Label8 = nullptr;
    tk::Label* Label9 = nullptr;
    tk::Label* Label10 = nullptr;
    tk::Label* Label11 = nullptr;
    tk::Label* Label12 = nullptr;
    tk::Label* Label13 = nullptr;
    tk::Label* Label14 = nullptr;
    tk::Label* Label15 = nullptr;
    tk::Label* Label16 = nullptr;  // exit
    std::array<books::Shape*, 15> Shape{};  // Shape1 .. Shape15 at index 0 .. 14
    // Holds the name column (the shapes and the choice and exit labels).
    QScrollArea* NameColumn = nullptr;

    // The choice label of a row of the table, top to bottom.
    tk::Label* choiceLabel(int row) const;

    void Label2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();
    void Label7_Click();
    void Label8_Click();
    void Label9_Click();
    void Label10_Click();
    void Label11_Click();
    void Label12_Click();
    void Label13_Click();
    void Label14_Click();
    void Label15_Click();
    void Label16_Click();

private:
    friend class tk::SingleWindow<frmSera>;
    frmSera();
    void Form_Load();
    void layoutContent() override;
    void showBiography(int box);
};
