/*
 * Runs the schema check and upgrade before sign-in work starts, wiring a progress window and a
 * yes/no question into the hooks that clinicdb::upgradeDatabase calls back. The outcome it returns
 * is reduced to true (go on) or false (end), with a message box for every outcome except Current
 * and Declined.
 */
#include "SchemaUpgradeAtStart.h"
#include "core/UzqkFunPack.h"
#include "db/SchemaUpgrade.h"
#include "tools/UpgradeBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

namespace {

QString upgradeRevisionName(int revision)
{
    return revision == 0 ? QStringLiteral("早期版本(未记录修订号)") : QStringLiteral("修订号%1").arg(revision);
}

QString upgradeQuestion(const clinicdb::UpgradePlan &plan, const QString &database)
{
    QString text = QStringLiteral("诊所数据库需要升级后才能使用:\r\n%1\r\n\r\n数据库: %2\r\n本程序: 修订号%3\r\n\r\n升级将要:\r\n")
                       .arg(QDir::toNativeSeparators(database), upgradeRevisionName(plan.from))
                       .arg(plan.to);
    // The actions are appended after the arg() calls, so a percent sign in an action's text is not
    // taken for a placeholder.
    for (const QString &a : plan.actions)
        text += QStringLiteral("  ") + a + QStringLiteral("\r\n");
    return text + QStringLiteral("\r\n升级前先在数据库所在的文件夹中备份数据库(并校验备份);升级失败时数据库恢复原样。\r\n\r\n"
                                 "是: 现在升级;\r\n否: 退出程序,数据库不做任何改动。");
}

} // namespace

bool EnsureCurrentSchema(QWidget *parent, const fb::ConnectParams &params)
{
    // the upgrade compares with a scratch database of the embedded engine, also for a server
    fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
    // An empty cancel text gives a window without a cancel button.
    QProgressDialog progress(QStringLiteral("正在检查数据库..."), QString(), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("升级诊所数据库"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // Progress is scaled to 0..1000, so qint64 counts fit the int range of the bar: 3 of 8 gives 3
    // * 1000 / 8 = 375. A total of 0 sets the maximum to 0, which shows a busy bar and avoids
    // dividing by zero. Events are processed here because the upgrade holds this thread; user
    // input stays excluded.
    const auto show = [&progress](const QString &what, qint64 done, qint64 total) {
        progress.setLabelText(what);
        progress.setMaximum(total > 0 ? 1000 : 0);
        progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The hooks refer to locals of this function, so they must not be kept after it returns.
    clinicdb::UpgradeHooks hooks;
    upgradebackup::Install(hooks, [&show](qint64 done, qint64 total) {
        show(QStringLiteral("正在备份数据库并校验备份..."), done, total);
        return true;
    });
    hooks.progress = [&show](const QString &what, int done, int total) {
        show(QStringLiteral("正在升级数据库...\n%1").arg(what), done, total);
    };
    // The application-modal progress window is hidden while the question is open, and comes back
    // only on yes.
    hooks.confirm = [&progress](const clinicdb::UpgradePlan &plan, const QString &database) {
        progress.hide();
        const bool yes = TzqkFunPack::MessageBox_Confirm(upgradeQuestion(plan, database)) == TzqkFunPack::mrYes;
        if (yes)
            progress.show();
        return yes;
    };
    const clinicdb::UpgradeResult r = clinicdb::upgradeDatabase(params, hooks);
    progress.close();
    switch (r.outcome) {
    case clinicdb::UpgradeResult::Outcome::Current:
        return true;
    case clinicdb::UpgradeResult::Outcome::Upgraded:
        TzqkFunPack::MessageBox_Information(r.message);
        return true;
    case clinicdb::UpgradeResult::Outcome::Declined:
        return false;
    default:
        TzqkFunPack::MessageBox_Error(r.message);
        return false;
    }
}
