#include "storage/settings.h"
#include "storage/windowstate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

namespace windowstate = pevo::windowstate;

class WindowStateFile : public testing::Test {
protected:
    QTemporaryDir m_dir;
    pevo::IniFile m_ini { m_dir.filePath(QStringLiteral("peVO.ini")) };

    void put(const QByteArray &content)
    {
        QFile file(m_ini.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray contents() const
    {
        QFile file(m_ini.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

struct ZoomCase {
    std::optional<QByteArray> stored;
    std::optional<int> percent;
};

class StoredZoom : public WindowStateFile, public testing::WithParamInterface<ZoomCase> { };

TEST_P(StoredZoom, ReadsAWholePercentInRange)
{
    if (GetParam().stored)
        put("[PEvo.window]\r\nZoom=" + *GetParam().stored + "\r\n");
    EXPECT_EQ(windowstate::readZoomPercent(m_ini), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredZoom,
    testing::Values(ZoomCase { "125", 125 }, ZoomCase { "25", 25 }, ZoomCase { "500", 500 },
        ZoomCase { " 90 ", 90 }, ZoomCase { "24", std::nullopt }, ZoomCase { "501", std::nullopt },
        ZoomCase { "-100", std::nullopt }, ZoomCase { "1.5", std::nullopt },
        ZoomCase { "", std::nullopt }, ZoomCase { "abc", std::nullopt },
        ZoomCase { "99999999999", std::nullopt }, ZoomCase { std::nullopt, std::nullopt }));

struct GeometryCase {
    QByteArray stored;
    std::optional<windowstate::WindowGeometry> geometry;
};

class StoredGeometry : public WindowStateFile, public testing::WithParamInterface<GeometryCase> { };

TEST_P(StoredGeometry, ReadsFourNumbersAndTheMaximizedFlag)
{
    put("[PEvo.window]\r\n" + GetParam().stored);
    EXPECT_EQ(windowstate::readGeometry(m_ini), GetParam().geometry);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredGeometry,
    testing::Values(GeometryCase { "Geometry=10,20,936,688\r\n",
                        windowstate::WindowGeometry { QRect(10, 20, 936, 688), false } },
        GeometryCase { "Geometry=-1280, 0, 1000, 700\r\nMaximized=1\r\n",
            windowstate::WindowGeometry { QRect(-1280, 0, 1000, 700), true } },
        GeometryCase { "Geometry=1,2,3,4\r\nMaximized=x\r\n",
            windowstate::WindowGeometry { QRect(1, 2, 3, 4), false } },
        GeometryCase { "Geometry=10,20,936\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,936,688,5\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,0,688\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,936,-1\r\n", std::nullopt },
        GeometryCase { "Geometry=a,20,936,688\r\n", std::nullopt },
        GeometryCase { "Maximized=1\r\n", std::nullopt },
        // Every edge, and a frame around it, must stay a coordinate.
        GeometryCase { "Geometry=16777215,-16777215,16777215,16777215\r\n",
            windowstate::WindowGeometry { QRect(16777215, -16777215, 16777215, 16777215), false } },
        GeometryCase { "Geometry=2147483600,0,936,688\r\n", std::nullopt },
        GeometryCase { "Geometry=0,2147483647,936,688\r\n", std::nullopt },
        GeometryCase { "Geometry=-2147483648,0,936,688\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,2147483647,2147483647\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,16777216,688\r\n", std::nullopt },
        GeometryCase { "Geometry=10,20,936,2147483648\r\n", std::nullopt }));

TEST_F(WindowStateFile, KeepsItsOwnSectionAndLeavesTheSettingsAlone)
{
    const QByteArray settings = "[peVO]\r\nsaveDAT=1\r\nAutoLogin=0\r\nLoginID=4142\r\n";
    put(settings);
    windowstate::writeZoomPercent(m_ini, 150);
    windowstate::writeGeometry(m_ini, { QRect(-5, 7, 1000, 800), true });
    EXPECT_EQ(contents(),
        settings + "[PEvo.window]\r\nZoom=150\r\nGeometry=-5,7,1000,800\r\nMaximized=1\r\n");
    EXPECT_EQ(windowstate::readZoomPercent(m_ini), 150);
    EXPECT_EQ(windowstate::readGeometry(m_ini),
        (windowstate::WindowGeometry { QRect(-5, 7, 1000, 800), true }));
    EXPECT_TRUE(pevo::settings::readFlag(m_ini, pevo::settings::kSaveDat));
}

TEST_F(WindowStateFile, EachWindowHasItsOwnSection)
{
    windowstate::writeZoomPercent(m_ini, 150);
    windowstate::writeGeometry(m_ini, { QRect(0, 0, 936, 688), true });
    windowstate::writeGeometry(
        m_ini, { QRect(40, 50, 600, 400), false }, windowstate::kHistorySection);
    EXPECT_EQ(contents(),
        "[PEvo.window]\r\nZoom=150\r\nGeometry=0,0,936,688\r\nMaximized=1\r\n"
        "[PEvo.history]\r\nGeometry=40,50,600,400\r\nMaximized=0\r\n");
    EXPECT_EQ(windowstate::readGeometry(m_ini),
        (windowstate::WindowGeometry { QRect(0, 0, 936, 688), true }));
    EXPECT_EQ(windowstate::readGeometry(m_ini, windowstate::kHistorySection),
        (windowstate::WindowGeometry { QRect(40, 50, 600, 400), false }));
}

TEST_F(WindowStateFile, AWindowNeverKeptReadsAsMissing)
{
    put("[PEvo.window]\r\nGeometry=10,20,936,688\r\n");
    EXPECT_EQ(windowstate::readGeometry(m_ini, windowstate::kHistorySection), std::nullopt);
}

TEST_F(WindowStateFile, AFileHoldingThePasswordStaysPrivate)
{
    put("[peVO]\r\nPassWD=4142\r\n");
    QFile::setPermissions(m_ini.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    windowstate::writeZoomPercent(m_ini, 90);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(m_ini.path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
