#pragma once
// The windows the strip opens. Each shows its single window modeless (again, when it is already open)
// and returns at once.
namespace launch {

void weights();        // frmKafarat
void books();          // frmMafatih
void biographies();    // frmSera
void monthlyTables();  // frmAwqat
void mansions();       // frmFalak
void quran();          // frmQuran
void conversion();     // Form1
void about();          // frmAbout

} // namespace launch
