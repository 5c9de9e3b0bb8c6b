/*
 * Test fixture that gives each test a fresh temporary program folder and restores the earlier
 * folder afterwards. SetUp saves the current folder and then switches to the new one. TearDown
 * closes the viewer, unloads both book windows and destroys them before it restores the folder.
 * The helpers write the book file Mafateh.txt, either from text encoded as 1256 or copied from a
 * data fixture, and read back list rows and viewer text.
 */
#pragma once
#include "books/frmMafatih.h"
#include "books/frmSahifa.h"
#include "books/frmShow.h"

#include "TestSupport.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the program at a folder of its own and leaves no window loaded behind a test.
class BookWindows : public testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = platform::programFolder();
        platform::setProgramFolder(folder.path());
    }

    void TearDown() override
    {
        if (frmShow* v = frmShow::loaded())
            v->close();
        frmMafatih::unload();
        frmSahifa::unload();
        // Runs pending deferred deletions so the closed and unloaded windows are destroyed before
        // the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setProgramFolder(savedFolder);
    }

    QString bookPath() const { return folder.filePath("Mafateh.txt"); }

    void writeBook(const QString& text) { testsupport::writeBytes(bookPath(), platform::encode1256(text)); }

    void useFixture(const QString& name)
    {
        testsupport::writeBytes(bookPath(), testsupport::readBytes(testsupport::dataDir() + "/books/" + name));
    }

    static QStringList items(const tk::ListBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    static QString viewerText() { return frmShow::instance()->Text1->Text(); }

    // Chooses a category as the user does.
    static void chooseCategory(const QString& caption)
    {
        frmMafatih* w = frmMafatih::instance();
        const auto found = w->listTitle->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        // An ASSERT inside this void helper returns only from the helper, so the calling test
        // continues after a failed lookup.
        w->listTitle->setListIndex(w->listTitle->row(found.first()));
    }

    static QString S(const char* utf8) { return QString::fromUtf8(utf8); }

    // QTemporaryDir removes its directory when the fixture is destroyed, which happens after
    // TearDown has already restored the saved folder.
    QTemporaryDir folder;
    QString savedFolder;
};
