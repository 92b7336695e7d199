/*
 * Checks how link previews are stored on disk: a JSON record for each link, with optional icon and
 * hero image files beside it that share its key. Saving shrinks a large hero image, writes the
 * files and prunes the folder to the newest 150 records. Loading starts from the JSON record,
 * whose flags decide whether the image files are used at all. Pruning goes by the modification
 * time of the record files, so the tests set those times by hand instead of waiting.
 */
#include "tandle/links/WebMetadataDiskCache.h"
#include "support/QtTestRegistry.h"

#include "tests/support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tandle;

namespace {

using Record = WebMetadataDiskCache::DiskRecord;

QImage blueImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// Replaces whatever the file held and succeeds only if every byte was accepted. The single default
// byte is not valid JSON, so the pruning tests also show that pruning does not need readable
// records.
bool touch(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Setting a file time needs an open file, and ReadWrite opens it without emptying it as WriteOnly
// would. Call this after the last write, since writing changes the time again.
bool setModified(const QString& path, qint64 secondsSince1970) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::fromSecsSinceEpoch(secondsSince1970),
                            QFileDevice::FileModificationTime);
}

} // namespace

class WebMetadataDiskCacheTest : public QObject {
    Q_OBJECT

private slots:
    void decoding_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("title");
        // The shared fields carry no closing brace, so each row that uses them in full adds its
        // own. They hold everything a record must have except the url.
        const QByteArray rest =
            R"("domain":"example.com","isValidWebsite":true,"fetchedAt":1700000000.5,)"
            R"("hasIcon":false,"hasImage":true)";
        QTest::newRow("complete") << R"({"url":"https://example.com","title":"Hi",)" + rest + "}"
                                  << true << "Hi";
        QTest::newRow("no title") << R"({"url":"https://example.com",)" + rest + "}" << true
                                  << QString();
        QTest::newRow("null title")
            << R"({"url":"u","title":null,)" + rest + "}" << true << QString();
        QTest::newRow("non-latin title")
            << QByteArray(R"({"url":"u","title":"שלום 日本 🎉",)") + rest + "}" << true
            << QStringLiteral("שלום 日本 🎉");
        // A null QString in the last column means that no title is expected, while QString("") is
        // empty but not null and means a title that is present and empty.
        QTest::newRow("empty title kept")
            << R"({"url":"u","title":"",)" + rest + "}" << true << QString("");
        QTest::newRow("unknown keys ignored")
            << R"({"url":"u","extra":[1,2],)" + rest + "}" << true << QString();
        // A whole number of seconds is accepted as well as a fraction, since JSON has only one
        // number type.
        QTest::newRow("integer date") << QByteArray(R"({"url":"u","domain":"d","isValidWebsite":)"
                                                    R"(false,"fetchedAt":1700000000,)"
                                                    R"("hasIcon":false,"hasImage":false})")
                                      << true << QString();
        // Only the title may be left out. A record without one of its flags is refused as a whole
        // and is not filled in with a default.
        QTest::newRow("no hasImage") << QByteArray(R"({"url":"u","domain":"d","isValidWebsite":)"
                                                   R"(true,"fetchedAt":1,"hasIcon":false})")
                                     << false << QString();
        QTest::newRow("no url") << "{" + rest + "}" << false << QString();
        QTest::newRow("title of wrong kind")
            << R"({"url":"u","title":5,)" + rest + "}" << false << QString();
        QTest::newRow("date as text")
            << QByteArray(R"({"url":"u","domain":"d","isValidWebsite":true,"fetchedAt":"1",)"
                          R"("hasIcon":false,"hasImage":false})")
            << false << QString();
        // Kinds are checked strictly: 1 is not taken for true, just as the text "1" in the row
        // above is not taken for a date.
        QTest::newRow("flag as number")
            << QByteArray(R"({"url":"u","domain":"d","isValidWebsite":1,"fetchedAt":1,)"
                          R"("hasIcon":false,"hasImage":false})")
            << false << QString();
        QTest::newRow("array") << QByteArray("[]") << false << QString();
        // The first 20 characters of the shared fields end inside the domain's text, so this row
        // looks like a file whose writing was interrupted.
        QTest::newRow("cut") << R"({"url":"u",)" + rest.left(20) << false << QString();
        QTest::newRow("empty") << QByteArray() << false << QString();
    }
    void decoding() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, title);
        const auto record = Record::decode(json);
        QCOMPARE(bool(record), readable);
        // The unreadable rows end here, as there is no record to look into.
        if (!record)
            return;
        QCOMPARE(record->title.value_or(QString()), title);
        // The comparison above treats a missing title and an empty one alike, so this line is what
        // tells the two apart.
        QCOMPARE(record->title.has_value(), !title.isNull());
    }

    void encodingLeavesOutAMissingTitleAndReadsBack() {
        const Record record{QStringLiteral("https://例え.jp/パス"),
                            std::nullopt,
                            QStringLiteral("例え.jp"),
                            false,
                            1'700'000'123.25,
                            true,
                            false};
        const QByteArray json = record.encoded();
        // A missing title is left out altogether and not written as null, although decoding
        // accepts both forms.
        QVERIFY(!json.contains("title"));
        QVERIFY(!json.contains('\n'));
        const auto back = Record::decode(json);
        QVERIFY(back);
        QCOMPARE(back->url, record.url);
        QCOMPARE(back->domain, record.domain);
        // The quarter second shows that the date keeps its fraction. A fraction of .25 has an
        // exact binary form, so rounding cannot blur the result.
        QCOMPARE(back->fetchedAt, record.fetchedAt);
        QCOMPARE(back->hasIcon, true);
        QVERIFY(!back->title);
    }

    void diskKeyIsTheSha256OfTheLinkAsWritten() {
        // The key is 64 lowercase hex digits, which fits in a file name whatever the link
        // contains. Nothing is normalised first, so a final slash or a capital letter gives
        // another key. Changing how the key is made would leave existing records under names that
        // are no longer looked up.
        QCOMPARE(
            WebMetadataDiskCache::diskKey(QStringLiteral("https://example.com")),
            QStringLiteral("100680ad546ce6a577f42f52df33b4cfdca756859e664b8d7de329b150d09ce9"));
        QVERIFY(WebMetadataDiskCache::diskKey(QStringLiteral("https://example.com/")) !=
                WebMetadataDiskCache::diskKey(QStringLiteral("https://example.com")));
        QVERIFY(WebMetadataDiskCache::diskKey(QStringLiteral("https://Example.com")) !=
                WebMetadataDiskCache::diskKey(QStringLiteral("https://example.com")));
    }

    void saveAndLoadKeepImagesSmall() {
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        const QString key = WebMetadataDiskCache::diskKey(QStringLiteral("https://a.example"));
        WebMetadata metadata{QStringLiteral("  Spaced title "),
                             QStringLiteral("a.example"),
                             QStringLiteral("https://a.example"),
                             blueImage(128, 64),
                             blueImage(1200, 900),
                             true};
        WebMetadataDiskCache::saveToDisk(metadata, key, folder, Date{1'700'000'000.0});
        // The last argument becomes the url of the loaded metadata, whatever the file says. The
        // test passes a text that was never saved to make that visible.
        const auto loaded =
            WebMetadataDiskCache::loadFromDisk(folder, key, QStringLiteral("asked-for"));
        QVERIFY(loaded);
        QCOMPARE(loaded->fetchedAt, 1'700'000'000.0);
        QCOMPARE(loaded->metadata.url, QStringLiteral("asked-for"));
        QCOMPARE(loaded->metadata.title, metadata.title);
        QCOMPARE(loaded->metadata.icon.size(), QSize(128, 64));
        // The hero image is halved from 1200 × 900 to 600 × 450, which keeps its shape. The icon,
        // at 128 × 64, is stored at its own size.
        QCOMPARE(loaded->metadata.image.size(), QSize(600, 450));
        QVERIFY(loaded->metadata.isValidWebsite);
    }

    void recordWithoutIconIgnoresAnEarlierIconFile() {
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        const QString key = WebMetadataDiskCache::diskKey(QStringLiteral("https://b.example"));
        WebMetadata metadata{std::nullopt,      {}, QStringLiteral("https://b.example"),
                             blueImage(16, 16), {}, true};
        WebMetadataDiskCache::saveToDisk(metadata, key, folder, Date{1.0});
        metadata.icon = {};
        WebMetadataDiskCache::saveToDisk(metadata, key, folder, Date{2.0});
        // The second save leaves the old icon file in place. The record now says there is no icon,
        // and loading follows the record, so an image from an earlier save cannot come back.
        QVERIFY(QFile::exists(WebMetadataDiskCache::iconPath(folder, key)));
        QVERIFY(WebMetadataDiskCache::loadFromDisk(folder, key, {})->metadata.icon.isNull());
    }

    void missingOrBrokenImageFilesReadAsNoImage() {
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        const QString key = WebMetadataDiskCache::diskKey(QStringLiteral("https://c.example"));
        WebMetadataDiskCache::saveToDisk(
            {QStringLiteral("T"), {}, {}, blueImage(8, 8), blueImage(8, 8), true}, key, folder,
            Date{1.0});
        // The record still claims both images. One file is now missing and the other cannot be
        // decoded, and neither may cost the reader the title.
        QVERIFY(QFile::remove(WebMetadataDiskCache::iconPath(folder, key)));
        QVERIFY(touch(WebMetadataDiskCache::heroPath(folder, key), "not a jpeg"));
        const auto loaded = WebMetadataDiskCache::loadFromDisk(folder, key, {});
        QVERIFY(loaded);
        QVERIFY(loaded->metadata.icon.isNull() && loaded->metadata.image.isNull());
        QCOMPARE(loaded->metadata.title, std::optional<QString>(QStringLiteral("T")));
    }

    void pruning_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("removed");
        // The limit passed to the prune call is 150, so the number removed is the number of
        // records minus 150, and never less than 0.
        QTest::newRow("150 keeps all") << 150 << 0;
        QTest::newRow("151 drops the oldest") << 151 << 1;
        QTest::newRow("153 drops the three oldest") << 153 << 3;
    }
    void pruning() {
        QFETCH(int, records);
        QFETCH(int, removed);
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        // Record i is i seconds newer than record 0; record 0 was written last but dated oldest.
        for (int i = records - 1; i >= 0; --i) {
            // The number is padded to three digits, as in key007. The loop at the end has to build
            // the names in the same way to find these files.
            const QString key = QStringLiteral("key%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(touch(WebMetadataDiskCache::recordPath(folder, key)));
            QVERIFY(touch(WebMetadataDiskCache::iconPath(folder, key)));
            QVERIFY(touch(WebMetadataDiskCache::heroPath(folder, key)));
            // Only the record gets an old date, while its images keep the time of writing. Images
            // must therefore go together with their record and not by their own age.
            QVERIFY(setModified(WebMetadataDiskCache::recordPath(folder, key), 1'600'000'000 + i));
        }
        // Images without a record, other files and hidden or differently cased records are
        // neither counted nor touched.
        QVERIFY(touch(WebMetadataDiskCache::iconPath(folder, QStringLiteral("orphan"))));
        QVERIFY(touch(WebMetadataDiskCache::heroPath(folder, QStringLiteral("orphan"))));
        QVERIFY(touch(folder + QStringLiteral("/notes.txt")));
        QVERIFY(touch(folder + QStringLiteral("/UPPER.JSON")));
        QVERIFY(touch(folder + QStringLiteral("/.hidden.json")));
        // A date one second into 1970 makes these two older than all the numbered records. If they
        // counted, the row with 150 records would have 152 and would lose some.
        setModified(folder + QStringLiteral("/UPPER.JSON"), 1);
        setModified(folder + QStringLiteral("/.hidden.json"), 1);

        WebMetadataDiskCache::pruneDiskCache(folder, 150);

        for (int i = 0; i < records; ++i) {
            const QString key = QStringLiteral("key%1").arg(i, 3, 10, QLatin1Char('0'));
            // With 153 records, removed is 3, so key000 to key002 must be gone with their images
            // and key003 onwards must be complete.
            const bool kept = i >= removed;
            QCOMPARE(QFile::exists(WebMetadataDiskCache::recordPath(folder, key)), kept);
            QCOMPARE(QFile::exists(WebMetadataDiskCache::iconPath(folder, key)), kept);
            QCOMPARE(QFile::exists(WebMetadataDiskCache::heroPath(folder, key)), kept);
        }
        QVERIFY(QFile::exists(WebMetadataDiskCache::iconPath(folder, QStringLiteral("orphan"))));
        QVERIFY(QFile::exists(WebMetadataDiskCache::heroPath(folder, QStringLiteral("orphan"))));
        QVERIFY(QFile::exists(folder + QStringLiteral("/notes.txt")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/UPPER.JSON")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/.hidden.json")));
    }

    void savePrunesToTheNewest150() {
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        for (int i = 0; i < 150; ++i) {
            const QString key = QStringLiteral("old%1").arg(i);
            QVERIFY(touch(WebMetadataDiskCache::recordPath(folder, key)));
            // The dates run from 1,000 to 1,149 seconds after 1970, which makes old0 the oldest.
            QVERIFY(setModified(WebMetadataDiskCache::recordPath(folder, key), 1'000 + i));
        }
        const QString key = WebMetadataDiskCache::diskKey(QStringLiteral("https://new.example"));
        // Metadata with nothing in it still makes a record. It is the 151st, so saving it has to
        // push out old0 and leave old1, without a separate call to prune.
        WebMetadataDiskCache::saveToDisk({}, key, folder, Date{1'700'000'000.0});
        QVERIFY(QFile::exists(WebMetadataDiskCache::recordPath(folder, key)));
        QVERIFY(!QFile::exists(WebMetadataDiskCache::recordPath(folder, QStringLiteral("old0"))));
        QVERIFY(QFile::exists(WebMetadataDiskCache::recordPath(folder, QStringLiteral("old1"))));
    }

    void withoutAFolderNothingIsWrittenOrRead() {
        test::TempDir temp;
        const QString blocked = QString::fromStdString((temp / "file").string());
        QVERIFY(touch(blocked)); // a file where the folder should be
        // The path runs through a plain file, so the folder cannot be created however often it is
        // tried.
        const QString folder = blocked + QStringLiteral("/web_cache");
        QVERIFY(!WebMetadataDiskCache::createDirectory(folder));
        // Saving reports nothing to its caller. The failure shows only in that loading the same
        // key afterwards finds no record.
        WebMetadataDiskCache::saveToDisk({QStringLiteral("T"), {}, {}, blueImage(4, 4), {}, true},
                                         QStringLiteral("k"), folder, Date{1.0});
        QVERIFY(!WebMetadataDiskCache::loadFromDisk(folder, QStringLiteral("k"), {}));
        WebMetadataDiskCache::saveToDisk({}, QStringLiteral("k"), QString(), Date{1.0});
        QVERIFY(!WebMetadataDiskCache::loadFromDisk(QString(), QStringLiteral("k"), {}));
    }

    void defaultDirectoryFollowsXdgDataHome() {
        // The value is kept to be put back at the end, because the environment is shared by the
        // whole process, including other tests run in it.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/data/home");
        QCOMPARE(WebMetadataDiskCache::defaultDirectory(),
                 QStringLiteral("/data/home/tandle/web_cache"));
        // The XDG rules accept only absolute paths, so a relative one is ignored and the default
        // under the home folder applies. The answer changes within one run, so defaultDirectory
        // must read the variable on each call and not remember an earlier result.
        qputenv("XDG_DATA_HOME", "relative/ignored");
        QCOMPARE(WebMetadataDiskCache::defaultDirectory(),
                 QDir::homePath() + QStringLiteral("/.local/share/tandle/web_cache"));
        qputenv("XDG_DATA_HOME", saved);
    }
};

TANDLE_QTEST_GUILESS_MAIN(WebMetadataDiskCacheTest);
#include "WebMetadataDiskCacheTest.moc"
