#include "app/datadirlock.h"

#include <QDir>
#include <QSysInfo>

namespace pevo {

DataDirLock::Result DataDirLock::take(const QString &folder)
{
    const QString path = QDir(folder).absoluteFilePath(QLatin1String(kFileName));
    m_lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process has ended is stale, however old it is: the
    // program runs for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_message.clear();
        return Result::Taken;
    }
    const QLockFile::LockError error = m_lock->error();
    if (error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock->getLockInfo(&pid, &host, &application);
        QString process = QString::number(pid);
        // A folder shared over the network may be held from another machine.
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            process += QStringLiteral(", 컴퓨터 ") + host;
        m_message = QStringLiteral("데이터 폴더 %1은(는) 이미 실행 중인 PEvo(프로세스 %2)가 쓰고 "
                                   "있습니다. 그 창을 쓰거나 닫은 다음 다시 시작하세요")
                        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), process);
        m_lock.reset();
        return Result::InUse;
    }
    m_message
        = QStringLiteral("데이터 폴더 %1에 잠금 파일 %2을(를) 만들 수 없어서, 같은 폴더를 "
                         "쓰는 다른 PEvo를 알아볼 수 없습니다")
              .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), QLatin1String(kFileName));
    m_lock.reset();
    return Result::NotTaken;
}

} // namespace pevo
