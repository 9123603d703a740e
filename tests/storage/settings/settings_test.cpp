#include "pevo_config.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "storage/scrambler.h"
#include "storage/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

using pevo::IniFile;
namespace settings = pevo::settings;

TEST(SettingsPath, JoinsDirectoryAndFileName)
{
    EXPECT_EQ(
        settings::filePath(QStringLiteral("/home/user")), QStringLiteral("/home/user/peVO.ini"));
    EXPECT_EQ(settings::filePath(QStringLiteral("/")), QStringLiteral("/peVO.ini"));
    EXPECT_EQ(settings::filePath(QStringLiteral("/home/\uC0AC\uC6A9\uC790")),
        QStringLiteral("/home/\uC0AC\uC6A9\uC790/peVO.ini"));
}

class SettingsFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QByteArray contents() const
    {
        QFile file(m_ini.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
    IniFile m_ini { settings::filePath(m_dir.path()) };
};

struct FlagCase {
    std::optional<QByteArray> stored; // nullopt: the key is missing
    bool checked;
};

void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << (c.stored ? '"' + c.stored->toStdString() + '"' : std::string("missing"));
}

class StoredFlag : public SettingsFile, public testing::WithParamInterface<FlagCase> { };

TEST_P(StoredFlag, ReadsAsCheckState)
{
    if (GetParam().stored)
        m_ini.writeString(settings::kSection, settings::kAutoLogin, *GetParam().stored);
    else
        m_ini.writeString(settings::kSection, settings::kSaveDat, "1");
    EXPECT_EQ(settings::readFlag(m_ini, settings::kAutoLogin), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredFlag,
    testing::Values(FlagCase { "1", true }, FlagCase { "0", false }, FlagCase { "2", true },
        FlagCase { "-1", true }, FlagCase { "+0", false }, FlagCase { "-0", false },
        FlagCase { "00", false }, FlagCase { "010", true }, // decimal, not octal
        FlagCase { "0x1", true }, FlagCase { "0X1", true }, FlagCase { "0x0", false },
        FlagCase { "0xFFFFFFFF", true }, FlagCase { "0x100000000", false },
        FlagCase { "$10", true }, FlagCase { "$0", false }, FlagCase { "-$1", true },
        FlagCase { "2147483647", true }, FlagCase { "2147483648", false },
        FlagCase { "-2147483648", true }, FlagCase { "-2147483649", false },
        FlagCase { " 1 ", true }, // the INI reader drops the blanks
        FlagCase { "\"1\"", true }, FlagCase { "", false }, FlagCase { std::nullopt, false },
        FlagCase { "yes", false }, FlagCase { "true", false }, FlagCase { "1.0", false },
        FlagCase { "1 2", false }, FlagCase { "0x", false }, FlagCase { "$", false },
        FlagCase { "-", false }, FlagCase { "--1", false }, FlagCase { "0x1g", false },
        FlagCase { "0x-1", false }, FlagCase { "99999999999999999999", false }));

TEST_F(SettingsFile, FlagsAreStoredAsOneAndZero)
{
    settings::writeFlag(m_ini, settings::kSaveDat, true);
    settings::writeFlag(m_ini, settings::kAutoLogin, false);
    EXPECT_EQ(contents(), "[peVO]\r\nsaveDAT=1\r\nAutoLogin=0\r\n");
    EXPECT_TRUE(settings::readFlag(m_ini, settings::kSaveDat));
    EXPECT_FALSE(settings::readFlag(m_ini, settings::kAutoLogin));
}

TEST_F(SettingsFile, FirstCloseWritesDefaults)
{
    EXPECT_FALSE(settings::readFlag(m_ini, settings::kSaveDat));
    EXPECT_EQ(settings::readCredential(m_ini, settings::kLoginId), "");
    settings::writeFlag(m_ini, settings::kSaveDat, false);
    settings::writeFlag(m_ini, settings::kAutoLogin, false);
    settings::writeCredential(m_ini, settings::kLoginId, "");
    EXPECT_EQ(contents(), "[peVO]\r\nsaveDAT=0\r\nAutoLogin=0\r\nLoginID=\r\n");
    EXPECT_EQ(settings::readCredential(m_ini, settings::kPassWd), "");
}

TEST_F(SettingsFile, CredentialIsStoredScrambledWithoutSurroundingBlanks)
{
    const QByteArray id = pevo::cp949::fromUnicode(QStringLiteral("\uC2F8\uC774 user"));
    settings::writeCredential(m_ini, settings::kLoginId, " \t\x01" + id + "\r\n ");
    const QByteArray stored = m_ini.readString(settings::kSection, settings::kLoginId, "");
    EXPECT_EQ(stored, UEncrypt::EncryptText(id, pevo::config::kScrambleKey));
    EXPECT_EQ(settings::readCredential(m_ini, settings::kLoginId), id);
}

TEST_F(SettingsFile, EveryPasswordByteSurvivesTheFile)
{
    QByteArray password;
    for (int b = 33; b <= 255; ++b) // lower codes would be trimmed at the ends
        password += static_cast<char>(b);
    password += QByteArray("\x01\x02 ", 3) + "x";
    settings::writeCredential(m_ini, settings::kPassWd, password);
    EXPECT_EQ(settings::readCredential(m_ini, settings::kPassWd), password);
}

TEST_F(SettingsFile, DamagedCredentialRaisesTheHexError)
{
    m_ini.writeString(settings::kSection, settings::kPassWd, "41ZZ42");
    try {
        settings::readCredential(m_ini, settings::kPassWd);
        ADD_FAILURE() << "damaged value was accepted";
    } catch (const pevo::Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'$ZZ' is not a valid integer value"));
    }
}

} // namespace
