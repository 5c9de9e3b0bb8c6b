#pragma once
// The reader opened for a test, with message boxes answered and the desktop's "open" recorded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidgetItem>
#include <QTest>

#include "TestSupport.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "quran/frmQuran.h"

class ReaderTest : public ::testing::Test {
protected:
    frmQuran* w = nullptr;
    QList<platform::MsgBoxCall> boxes;
    QStringList opened;

    void SetUp() override
    {
        platform::installFontSubstitutes();
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& c) { boxes.append(c); return platform::vbOK; });
        platform::setOpenHandler([this](const QString& p) { opened.append(p); return true; });
        w = frmQuran::showWindow();
    }
    void TearDown() override
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setMsgBoxHandler({});
        platform::setOpenHandler({});
    }
    // Chooses the mode and runs the search as the program does.
    void search(const QString& word, bool wholeWord)
    {
        (wholeWord ? w->Option1 : w->Option2)->setValue(true);
        w->txtSearch->setText(word);
        w->cmdSearch_Click();
    }
    // Types the word key by key into the emptied search box.
    void typeWord(const QString& word)
    {
        w->txtSearch->setFocus();
        w->txtSearch->selectAll();
        QTest::keyClick(w->txtSearch, Qt::Key_Backspace);
        // Arabic letters have no key code of their own: each is typed as the text its key gives.
        for (QChar ch : word)
            QTest::sendKeyEvent(QTest::Click, w->txtSearch, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    void clickRow(tk::ListBox* list, int row)
    {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
};
