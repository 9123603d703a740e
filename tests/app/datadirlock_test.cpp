#include "app/datadirlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using pevo::DataDirLock;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program itself, headless, in work with arguments.
Run runProgram(const QStringList &arguments)
{
    QProcess pevo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pevo.setProcessEnvironment(environment);
    pevo.start(QStringLiteral(PEVO_BINARY), arguments);
    Run run;
    if (!pevo.waitForFinished(60000)) {
        pevo.kill();
        pevo.waitForFinished();
        return run;
    }
    if (pevo.exitStatus() == QProcess::NormalExit)
        run.exitCode = pevo.exitCode();
    run.out = pevo.readAllStandardOutput();
    run.err = pevo.readAllStandardError();
    return run;
}

} // namespace

class DataDirLockTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void aSecondProgramOnTheFolderSaysWhoHoldsItAndEnds()
    {
        DataDirLock first;
        QCOMPARE(first.take(m_dir->path()), DataDirLock::Result::Taken);
        QVERIFY(QFile::exists(m_dir->filePath(QLatin1String(DataDirLock::kFileName))));

        const Run second = runProgram({ QStringLiteral("--data-dir"), m_dir->path() });
        QCOMPARE(second.exitCode, 1);
        const QString said = QString::fromLocal8Bit(second.err);
        QVERIFY2(said.contains(QStringLiteral("pevo: 데이터 폴더 ")), qPrintable(said));
        QVERIFY2(said.contains(m_dir->path()), qPrintable(said));
        QVERIFY2(
            said.contains(QStringLiteral("(프로세스 %1)").arg(QCoreApplication::applicationPid())),
            qPrintable(said));
        // It wrote nothing there: not even the settings file.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QLatin1String(DataDirLock::kFileName) });
    }

    void aLockIsHeldUntilItsOwnerEnds()
    {
        DataDirLock first;
        QCOMPARE(first.take(m_dir->path()), DataDirLock::Result::Taken);
        DataDirLock second;
        QCOMPARE(second.take(m_dir->path()), DataDirLock::Result::InUse);
        QVERIFY(second.message().contains(QString::number(QCoreApplication::applicationPid())));

        // Another folder is another lock.
        QTemporaryDir other;
        DataDirLock elsewhere;
        QCOMPARE(elsewhere.take(other.path()), DataDirLock::Result::Taken);
    }

    void theLockOfAProcessThatDiedIsTakenOver()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Killed with the lock held: nothing removes the file.
            DataDirLock lock;
            if (lock.take(m_dir->path()) == DataDirLock::Result::Taken)
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QFile left(m_dir->filePath(QLatin1String(DataDirLock::kFileName)));
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readLine().trimmed().toLongLong(), qint64 { child });
        left.close();

        DataDirLock next;
        QCOMPARE(next.take(m_dir->path()), DataDirLock::Result::Taken);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    }

    void theHistoryIsExportedBesideARunningProgram()
    {
        DataDirLock running;
        QCOMPARE(running.take(m_dir->path()), DataDirLock::Result::Taken);
        const Run exported = runProgram({ QStringLiteral("--data-dir"), m_dir->path(),
            QStringLiteral("--export-history"), QStringLiteral("-") });
        QCOMPARE(exported.exitCode, 0);
        QCOMPARE(exported.out,
            QByteArray("\xEF\xBB\xBFmember_id,friend_tid,name,time,how,name_cp949_hex\r\n"));
    }

    void aFolderWithoutRoomForTheLockFileIsToldAndNotHeld()
    {
        const QString missing = m_dir->filePath(QStringLiteral("missing"));
        DataDirLock lock;
        QCOMPARE(lock.take(missing), DataDirLock::Result::NotTaken);
        QVERIFY2(lock.message().contains(missing), qPrintable(lock.message()));
    }

private:
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(DataDirLockTest)
#include "datadirlock_test.moc"
