/*
 * Checks IniSettingsStore, which keeps values in Marrowfin.ini inside the folder it is given, and
 * ConfigFolder, which picks that folder from the environment. Values must survive a save and a
 * fresh read unchanged, including text the INI format or the settings library could read as lists,
 * typed values, comments or new sections. A missing, damaged or unreadable file reads as the
 * default. Refused writes raise a Failure naming the file and keep the old content.
 */
#include "platform/inisettingsstore.h"

#include "base/failure.h"
#include "support/limitedfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace quillbrook::platform {
namespace {

const QString Application = QStringLiteral("Marrowfin");
const QString Section = QStringLiteral("Quillbrook");
const QString Key = QStringLiteral("Snapshot");
const QString Default = QStringLiteral("<default>");

// Temporary folder with direct access to Marrowfin.ini, so a test can plant a file before the
// store reads it or inspect the bytes the store wrote.
class SettingsFolder {
public:
    QString path() const { return m_folder.path(); }
    QString iniFile() const { return m_folder.filePath(QStringLiteral("Marrowfin.ini")); }

    void writeIni(const QByteArray& content) const {
        QFile file(iniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readIni() const {
        QFile file(iniFile());
        // A missing or unreadable file reads as empty bytes rather than failing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
};

/// Reads the value back from a copy of the file in another folder, so that no cache of this process can
/// answer in place of the file's own text.
QString readThroughACopy(const SettingsFolder& written) {
    SettingsFolder elsewhere;
    EXPECT_TRUE(QFile::copy(written.iniFile(), elsewhere.iniFile()));
    return IniSettingsStore(elsewhere.path()).getSetting(Application, Section, Key, Default);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts at 1, so NUL is left out, and gives 255 characters.
QString everyCharacterFrom1To255() {
    QString text;
    for (char16_t code = 1; code <= 0xFF; ++code) {
        text += QChar(code);
    }
    return text;
}

QString longMixedText() {
    QString text;
    // Each round adds 255 characters plus two characters of one UTF-16 unit and one needing a
    // surrogate pair, 259 units in all. The loop stops after 387 rounds at 100,233 units.
    while (text.size() < 100'000) {
        text += everyCharacterFrom1To255() + QStringLiteral("\u20AC\u65E5\U0001F600");
    }
    return text;
}

struct RoundTripCase {
    const char* name;
    QString value;
};

class SettingsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Checked twice: through a copy, so the bytes on disk decide, and through a new store on the
// original folder.
TEST_P(SettingsRoundTrip, ValueComesBackExactlyFromTheFile) {
    SettingsFolder folder;
    IniSettingsStore(folder.path()).saveSetting(Application, Section, Key, GetParam().value);
    EXPECT_EQ(readThroughACopy(folder), GetParam().value);
    EXPECT_EQ(IniSettingsStore(folder.path()).getSetting(Application, Section, Key, Default),
              GetParam().value);
}

// Each value carries a meaning of its own in INI text or in the settings library. The cases cover
// list separators, the @ prefix of typed values, key and comment signs, quotes, backslash escapes,
// line breaks that could open a new section, outer spaces a reader could trim, and every character
// from 1 to 255.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", QString()}, RoundTripCase{"Plain", QStringLiteral("csv")},
                      RoundTripCase{"LooksLikeAList", QStringLiteral("a,b")},
                      RoundTripCase{"LooksLikeASpacedList", QStringLiteral("a, b ,")},
                      RoundTripCase{"StartsWithAt", QStringLiteral("@x")},
                      RoundTripCase{"LooksLikeATypedValue", QStringLiteral("@ByteArray(x)")},
                      RoundTripCase{"EqualsAndSemicolon", QStringLiteral("a=b;c")},
                      RoundTripCase{"Quotes", QStringLiteral("\"q\" 'r' \"")},
                      RoundTripCase{"Backslashes", QStringLiteral("C:\\x1a\\\\n\\")},
                      RoundTripCase{"LineBreaks", QStringLiteral("a\r\nb\rc\n")},
                      RoundTripCase{"OuterSpaces", QStringLiteral("  a b  ")},
                      RoundTripCase{"CommentSigns", QStringLiteral("#x ;y")},
                      RoundTripCase{"ControlBeforeHexLetters", QStringLiteral("\x01"
                                                                              "abc\x7f"
                                                                              "f")},
                      RoundTripCase{"SectionInjection", QStringLiteral("x\n[Other]\nSnapshot=y")},
                      RoundTripCase{"EveryCharacterFrom1To255", everyCharacterFrom1To255()},
                      RoundTripCase{"LongBeyondTheLatinRange", longMixedText()}),
    [](const auto& info) { return std::string(info.param.name); });

// SaveSetting and GetSetting with a SettingKey use section Quillbrook, and the raw file must hold
// the plain line Extension=txt.
TEST(SettingsStore, ProgramEntriesLandInMarrowfinIniUnderQuillbrook) {
    SettingsFolder folder;
    IniSettingsStore store(folder.path());
    SaveSetting(store, SettingKey::Extension, QStringLiteral("txt"));
    EXPECT_TRUE(folder.readIni().contains("[Quillbrook]\nExtension=txt\n"));
    EXPECT_EQ(GetSetting(store, SettingKey::Extension, QStringLiteral("csv")), QStringLiteral("txt"));
}

// The default comes back for a missing key in an existing section, for a missing section, and for
// an unknown application, whose file does not exist.
TEST(SettingsStore, MissingApplicationSectionOrKeyGivesTheDefault) {
    SettingsFolder folder;
    IniSettingsStore store(folder.path());
    EXPECT_EQ(store.getSetting(Application, Section, Key, Default), Default);
    store.saveSetting(Application, Section, QStringLiteral("Other"), QStringLiteral("1"));
    EXPECT_EQ(store.getSetting(Application, Section, Key, Default), Default);
    EXPECT_EQ(store.getSetting(Application, QStringLiteral("Elsewhere"), QStringLiteral("Other"), Default),
              Default);
    EXPECT_EQ(store.getSetting(QStringLiteral("Someone"), Section, QStringLiteral("Other"), Default),
              Default);
}

// Rewriting Option1 must not lose Option2, and a fresh store reads both from disk.
TEST(SettingsStore, OverwriteKeepsTheOtherEntries) {
    SettingsFolder folder;
    IniSettingsStore store(folder.path());
    store.saveSetting(Application, Section, QStringLiteral("Option1"), QStringLiteral("True"));
    store.saveSetting(Application, Section, QStringLiteral("Option2"), QStringLiteral("False"));
    store.saveSetting(Application, Section, QStringLiteral("Option1"), QStringLiteral("False"));
    IniSettingsStore fresh(folder.path());
    EXPECT_EQ(fresh.getSetting(Application, Section, QStringLiteral("Option1"), Default),
              QStringLiteral("False"));
    EXPECT_EQ(fresh.getSetting(Application, Section, QStringLiteral("Option2"), Default),
              QStringLiteral("False"));
}

// A comma in an unquoted, hand-written value stays part of the text instead of splitting it into a
// list.
TEST(SettingsStore, HandEditedUnquotedListReadsAsWritten) {
    SettingsFolder folder;
    folder.writeIni("[Quillbrook]\nLastFolder=/home/a,b\n");
    EXPECT_EQ(IniSettingsStore(folder.path())
                  .getSetting(Application, Section, QStringLiteral("LastFolder"), Default),
              QStringLiteral("/home/a,b"));
}

TEST(SettingsStore, DamagedFileReadsDefaultsAndIsRewrittenBySave) {
    // Its first byte is NUL, so the length comes from the literal itself.
    constexpr char binary[] = "\x00\xFF\xFE[[[\n=\n\"\n[Quillbrook\nSnapshot=\"open\n";
    // Two damaged files: bytes that are not INI text at all, and a well-formed section whose value
    // is a typed @Variant entry. Both must read as the default, and a save must replace the file
    // so that the new value reads back.
    const QByteArray damaged[] = {
        QByteArray(binary, sizeof(binary) - 1),
        QByteArray("[Quillbrook]\nSnapshot=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQPointF\\0)\n"),
    };
    for (const QByteArray& content : damaged) {
        SettingsFolder folder;
        folder.writeIni(content);
        IniSettingsStore store(folder.path());
        EXPECT_EQ(store.getSetting(Application, Section, Key, Default), Default)
            << content.toHex().constData();
        store.saveSetting(Application, Section, Key, QStringLiteral("fresh"));
        EXPECT_EQ(readThroughACopy(folder), QStringLiteral("fresh"));
    }
}

TEST(SettingsStore, UnreadableFileReadsDefaults) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    SettingsFolder folder;
    folder.writeIni("[Quillbrook]\nSnapshot=secret\n");
    // Mode 0 leaves the file present but unopenable, and the read falls back to the default
    // instead of failing.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.iniFile()).constData(), 0), 0);
    EXPECT_EQ(IniSettingsStore(folder.path()).getSetting(Application, Section, Key, Default), Default);
}

// The failure is PermissionDenied and starts with the ini file's path. The old value stays both on
// disk and through a new store.
TEST(SettingsStore, ReadOnlyFileRefusesTheWriteAndKeepsTheOldValue) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes every file";
    }
    SettingsFolder folder;
    folder.writeIni("[Quillbrook]\nSnapshot=old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.iniFile()).constData(), 0444), 0);
    try {
        IniSettingsStore(folder.path()).saveSetting(Application, Section, Key, QStringLiteral("new"));
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PermissionDenied);
        EXPECT_TRUE(failure.description().startsWith(folder.iniFile()));
    }
    EXPECT_EQ(readThroughACopy(folder), QStringLiteral("old"));
    EXPECT_EQ(IniSettingsStore(folder.path()).getSetting(Application, Section, Key, Default),
              QStringLiteral("old"));
}

TEST(SettingsStore, ReadOnlyFolderRefusesTheWrite) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into every folder";
    }
    SettingsFolder folder;
    // Without a write bit on the folder, no file can be created in it. The mode is restored
    // afterwards so the temporary folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    IniSettingsStore store(folder.path());
    EXPECT_THROW(store.saveSetting(Application, Section, Key, QStringLiteral("new")), base::Failure);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
}

// The store's folder lies under a plain file, so it can never be created. The save fails with
// PathNotFound, and reads still give the default.
TEST(SettingsStore, FolderThatIsAFileRefusesTheWrite) {
    SettingsFolder folder;
    const QString notAFolder = folder.path() + QStringLiteral("/plain");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    IniSettingsStore store(notAFolder + QStringLiteral("/config"));
    try {
        store.saveSetting(Application, Section, Key, QStringLiteral("new"));
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PathNotFound);
    }
    EXPECT_EQ(store.getSetting(Application, Section, Key, Default), Default);
}

// Root writes every file, but neither onto a full disk nor into a read-only file system.
TEST(SettingsStore, FullOrReadOnlyDiskRefusesTheWriteAndKeepsTheOldValue) {
    struct Case {
        const char* name;
        QString expected;
        // spoil brings about the fault and returns false when it cannot, which stops that case at
        // the ASSERT.
        std::function<bool(testing::LimitedFolder&)> spoil;
    };
    const Case cases[] = {
        // The settings library says only that the write failed; where the system gives no reason, the box
        // says
        // so in its own words.
        {"full disk", QStringLiteral(": the settings could not be written"),
         [](testing::LimitedFolder& disk) {
             disk.fill(QStringLiteral("filler"));
             return true;
         }},
        {"read-only file system", QStringLiteral("Read-only file system"),
         [](testing::LimitedFolder& disk) { return disk.remountReadOnly(); }},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        // A 64 KiB file system of the test's own. Where the machine refuses to mount it, the whole
        // test is skipped, not just this case.
        testing::LimitedFolder disk(64 * 1024);
        if (!disk.isValid()) {
            GTEST_SKIP() << "this machine does not let the test mount a file system of its own";
        }
        const QString ini = disk.filePath(QStringLiteral("Marrowfin.ini"));
        // The old value is saved before spoiling, so its exact bytes are known for the comparison
        // afterwards.
        IniSettingsStore(disk.path()).saveSetting(Application, Section, Key, QStringLiteral("old"));
        const QByteArray old = ReadBytes(ini);
        ASSERT_TRUE(fault.spoil(disk));
        // A long value, so that the new file cannot squeeze into the space the old one leaves.
        const QString value = QString(8192, QLatin1Char('n'));
        try {
            IniSettingsStore(disk.path()).saveSetting(Application, Section, Key, value);
            ADD_FAILURE() << "no failure";
        } catch (const base::Failure& failure) {
            // The description is the file path, then ": ", then the reason the case expects.
            EXPECT_TRUE(failure.description().startsWith(ini + QStringLiteral(": ")));
            EXPECT_TRUE(failure.description().contains(fault.expected))
                << failure.description().toStdString();
        }
        // Read from the disk: after a refused write the settings library's cache in this process no longer
        // answers for the file.
        EXPECT_EQ(ReadBytes(ini), old);
        // Any other file whose name contains Marrowfin would be a left-behind temporary file.
        const QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.filter(QStringLiteral("Marrowfin")), QStringList({"Marrowfin.ini"}));
    }
}

/// Sets or removes one environment variable for the life of the object.
class ScopedEnvironment {
public:
    // The current value is saved only when the variable is set, so the destructor can tell unset
    // from empty and restore either.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            m_saved = qgetenv(name);
        }
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnvironment() { m_saved ? qputenv(m_name, *m_saved) : qunsetenv(m_name); }

private:
    const char* m_name;
    // Empty when the variable was unset before, and the destructor then unsets it again.
    std::optional<QByteArray> m_saved;
};

// XDG_CONFIG_HOME is used when it is absolute, with its trailing slash dropped. When it is unset,
// empty or relative, the folder falls back to HOME/.config.
TEST(ConfigFolder, FollowsXdgConfigHomeElseTheHomeFolder) {
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", QByteArray("/srv/conf/"));
        EXPECT_EQ(ConfigFolder(), QStringLiteral("/srv/conf"));
    }
    ScopedEnvironment home("HOME", QByteArray("/home/someone"));
    // Unset, empty and relative values must all be ignored in favour of HOME.
    for (const std::optional<QByteArray>& ignored : {std::optional<QByteArray>(), std::optional(QByteArray()),
                                                     std::optional(QByteArray("relative/conf"))}) {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(ConfigFolder(), QStringLiteral("/home/someone/.config"));
    }
}

TEST(ConfigFolder, WithoutHomeStillGivesAnAbsoluteFolder) {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    // With neither variable set, the folder is still absolute and still ends with /.config.
    const QString folder = ConfigFolder();
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/.config")));
}

}  // namespace
}  // namespace quillbrook::platform
