// The list windows over a year of a busy clinic (BusyYear.h), each opened (offscreen), its dates
// set to the last 365 days and its query button pressed, against its own statements run bare
// on the same data in the same run. For each, medians of:
//   screen_ms  the press until the window has filled its grid and summary and painted them: its
//              first screen (each of these windows shows its rows and totals at once, so this
//              is also its whole query as a person sees it);
//   query_ms   the window's reads alone (its functions, without the grid);
//   bare_ms    its statements run bare; ratio = screen_ms / bare_ms (goal: at most 1.3);
// with the rows shown and peak_mb, the peak resident memory over the open window before its
// first query (goal: at most +100 MB). The run fails when the rows or sums the window shows
// differ from those of the bare statements, or the window shows a message.
//   bench_year_windows [--days=N] [--patients=N] [--items=N] [--tickets=N] [--logs=N] [--bills=N]
//                      [--issues=N] [--orders=N] [--lines=N] [--batches=N] [--iterations=N]
//                      [--statistics=0|1] [--database=PATH] [google benchmark flags]
// --statistics=0 leaves the index statistics as the empty tables had them (a database that grew
// in use and was never restored), so the plans must hold without them.
// --database keeps the year in PATH, made there when it does not exist (then the sizes apply)
// and read as it is when it does.
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one.
#include "BenchSupport.h"
#include "BusyYear.h"
#include "billing/UShouFeiDanJuChaXun.h"
#include "billing/UShouFeiDanJuChaXunFrm.h"
#include "billing/UShouRuZhiChuHuiZongFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"
#include "registers/UMenZhenDengJiRiZhiChaXun.h"
#include "registers/UYiZhuDanChaXunTongJiFrm.h"
#include "stock/UWuPinChuKuChaXun.h"
#include "stock/UWuPinChuKuMingXiChaXunFrm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

busyyear::Sizes g_sizes;
int g_iterations = 5;
QString g_database; // kept between runs when given
bool g_failed = false;
TMyDataModule *g_dm = nullptr;

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The process's resident and peak resident memory in kB; writing 5 to clear_refs starts the
// peak again from the resident.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// What a run shows: its rows and a text of its figures (counts and sums) to compare.
struct Shown {
    int rows = 0;
    QString figures;
};

QString figures(const fb::DataSet &ds, const QStringList &money)
{
    QStringList parts{QString::number(ds.rowCount())};
    for (const QString &m : money)
        parts << ChaXunGongJu::HeJi(ds, m).toString(2);
    return parts.join(QLatin1Char(' '));
}

QDate lastDay()
{
    return QDate::currentDate();
}
QDate firstDay()
{
    return lastDay().addDays(-364);
}

// The process's resident memory with what the heap has free given back, so a run measured
// after another starts from what is live.
qint64 liveKb()
{
    malloc_trim(0);
    return statusKb("VmRSS:");
}

// One window of the program: open makes it, press sets its dates and presses its query
// button, shown reads the rows and totals it shows.
struct Window {
    std::function<QWidget *()> open;
    std::function<void(QWidget *)> press;
    std::function<Shown(QWidget *)> shown;
};

template <class W>
Window window(std::function<void(W *)> press, std::function<Shown(W *)> shown)
{
    static TmyUserSecurityData usd;
    return Window{[] { return static_cast<QWidget *>(new W(nullptr, usd)); },
                  [press](QWidget *w) { press(static_cast<W *>(w)); },
                  [shown](QWidget *w) { return shown(static_cast<W *>(w)); }};
}

void setDates(QDateTimeEdit *from, QDateTimeEdit *to)
{
    from->setDate(firstDay());
    to->setDate(lastDay());
}

// `query` runs the window's reads as its button does, `bare` its statements; `plain`, when
// given, works the figures out another way (the sums of every row of the range).
void timed(benchmark::State &state, const Window &win, const std::function<Shown()> &query,
           const std::function<Shown()> &bare, const std::function<QString()> &plain = {})
{
    std::vector<double> screenMs, queryMs, bareMs;
    Shown onScreen, got, expected;
    TMessageBoxRecorder boxes;
    // the engine's page cache (of a fixed size) filled by the statements first, so what grows
    // over the open window is the window's own
    bare();
    const qint64 before = liveKb();
    std::unique_ptr<QWidget> w(win.open());
    w->resize(1366, 698);
    w->show();
    QCoreApplication::processEvents();
    const qint64 open = liveKb();
    qint64 peakKb = open;
    int turn = 0;
    for (auto _ : state) {
        // in turns, so none always finds the pages another has just read
        for (int k = 0; k < 3; ++k) {
            QElapsedTimer t;
            switch ((k + turn) % 3) {
            case 0:
                // the peak from what is live: the open window with the rows it shows
                liveKb();
                resetPeak();
                t.start();
                win.press(w.get());
                QCoreApplication::processEvents();
                w->repaint();
                screenMs.push_back(t.nsecsElapsed() / 1e6);
                peakKb = std::max(peakKb, statusKb("VmHWM:"));
                onScreen = win.shown(w.get());
                break;
            case 1:
                t.start();
                got = query();
                queryMs.push_back(t.nsecsElapsed() / 1e6);
                break;
            default:
                t.start();
                expected = bare();
                bareMs.push_back(t.nsecsElapsed() / 1e6);
                break;
            }
        }
        ++turn;
    }
    const QString other = plain ? plain() : got.figures;
    if (!boxes.lastText().isEmpty()) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("the window said: %1").arg(boxes.lastText())));
        return;
    }
    if (onScreen.figures != expected.figures || got.figures != expected.figures || got.figures != other) {
        g_failed = true;
        state.SkipWithError(qPrintable(
            QStringLiteral("the window shows %1, its reads give %2, its statements %3, the plain sums %4")
                .arg(onScreen.figures, got.figures, expected.figures, other)));
        return;
    }
    state.counters["rows"] = onScreen.rows;
    state.counters["screen_ms"] = medianOf(screenMs);
    state.counters["query_ms"] = medianOf(queryMs);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(screenMs) / medianOf(bareMs) : 0;
    state.counters["peak_mb"] = (peakKb - open) / 1024.0;
    state.counters["window_mb"] = (open - before) / 1024.0;
    state.SetLabel(onScreen.figures.toStdString());
}

// 出库明细账查询: the ledger and its note.
void issueLedger(benchmark::State &state)
{
    TWuPinChuKuChaXun::GuoLv g;
    g.from = firstDay();
    g.to = lastDay();
    fb::Params p;
    const QString sql = TWuPinChuKuChaXun::MingXiWenBen(g, p);
    timed(
        state,
        window<TWuPinChuKuMingXiChaXunFrm>(
            [](TWuPinChuKuMingXiChaXunFrm *w) {
                setDates(w->DateEdit_Dt1, w->DateEdit_Dt2);
                w->Button_ChaXun->click();
            },
            [](TWuPinChuKuMingXiChaXunFrm *w) {
                const fb::DataSet &ds = w->m_list.model->dataSet();
                return Shown{ds.rowCount(), figures(ds, {QStringLiteral("XJ")}) + QLatin1Char(' ') +
                                                QString::number(w->Label_TiShi->text().contains(QStringLiteral("缩小")))};
            }),
        [&] {
            const fb::DataSet ds = TWuPinChuKuChaXun::MingXi(*g_dm, g);
            const QString note = TWuPinChuKuChaXun::MingXiTiShi(ds.rowCount());
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("XJ")}) + QLatin1Char(' ') +
                                            QString::number(note.contains(QStringLiteral("缩小")))};
        },
        // the window runs this one statement and judges from its rows whether the list is cut
        [&] {
            const fb::DataSet ds = g_dm->Query(sql, p);
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("XJ")}) + QLatin1Char(' ') +
                                            QString::number(ds.rowCount() >= TWuPinChuKuChaXun::kShangXian)};
        },
        // the note counted another way: whether the range holds more lines than are listed
        [&] {
            const fb::DataSet ds = g_dm->Query(sql, p);
            const qint64 all = g_dm->Query(QStringLiteral("SELECT COUNT(*) FROM G_KC_C1 A JOIN G_KC_C2 B ON "
                                                          "B.CHUKUDANJUHAO = A.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN "
                                                          "BETWEEN :SQLDt1 AND :SQLDt2"),
                                           {{"SQLDt1", p.value("SQLDt1")}, {"SQLDt2", p.value("SQLDt2")}})
                                   .value(0, 0)
                                   .toLongLong();
            return figures(ds, {QStringLiteral("XJ")}) + QLatin1Char(' ') + QString::number(all > ds.rowCount());
        });
}

// 门诊登记日志查询: the logs with their shown texts and the summary over all of the range.
void logRegister(benchmark::State &state)
{
    TMenZhenRiZhiTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    TChaXunYuJu q(TMenZhenDengJiRiZhiChaXun::JiChuWenBen());
    TMenZhenDengJiRiZhiChaXun::GouZao(q, t);
    timed(
        state,
        window<TMenZhenDengJiRiZhiChaXunFrm>(
            [](TMenZhenDengJiRiZhiChaXunFrm *w) {
                setDates(w->Page.DateEdit_Dt1, w->Page.DateEdit_Dt2);
                w->Page.Button_ChaXun->click();
            },
            [](TMenZhenDengJiRiZhiChaXunFrm *w) {
                return Shown{w->Page.ShuJu().rowCount(), QString::number(w->Page.ShuJu().rowCount()) + QLatin1Char(' ') +
                                                             w->Page.Label_ZongJi->text().section(QStringLiteral("（"), 0, 0)};
            }),
        [&] {
            const fb::DataSet ds = TMenZhenDengJiRiZhiChaXun::ChaXun(*g_dm, t);
            return Shown{ds.rowCount(), QString::number(ds.rowCount()) + QLatin1Char(' ') +
                                            TMenZhenDengJiRiZhiChaXun::ZongJi(*g_dm, t, ds).section(QStringLiteral("（"), 0, 0)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet n = g_dm->Query(
                QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN A.SHIFOUZHONGYI THEN 1 END) FROM G_MR_A1 A WHERE "
                               "(NOT A.SHIFOUDAIBAN) AND A.MENZHENSHIJIAN >= :SQLDt1 AND A.MENZHENSHIJIAN <= :SQLDt2"),
                {{"SQLDt1", q.CanShu().value("SQLDt1")}, {"SQLDt2", q.CanShu().value("SQLDt2")}});
            return Shown{ds.rowCount(), QString::number(ds.rowCount()) + QLatin1Char(' ') +
                                            TMenZhenDengJiRiZhiChaXun::ZongJiWenBen(n.value(0, 0).toLongLong(),
                                                                                    n.value(0, 1).toLongLong())};
        });
}

// 门诊处方医嘱查询统计, the orders tab: the orders with their sums and the summary.
void orders(benchmark::State &state)
{
    TYiZhuTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    TChaXunYuJu q(TYiZhuDanChaXunTongJi::DanJuWenBen());
    TYiZhuDanChaXunTongJi::GouZaoDanJu(q, t);
    TChaXunYuJu sums(TYiZhuDanChaXunTongJi::DanJuHeJiWenBen());
    TYiZhuDanChaXunTongJi::DanJuTiaoJian(sums, t);
    // the plain way: the sums of the listed statement over every order
    TChaXunYuJu all(QStringLiteral("SELECT COUNT(*) AS N, COALESCE(SUM(JINE_K1), 0) AS K1, "
                                   "COALESCE(SUM(JINE_K2), 0) AS K2 FROM (") +
                    TYiZhuDanChaXunTongJi::DanJuWenBen() + QStringLiteral(")"));
    TYiZhuDanChaXunTongJi::DanJuTiaoJian(all, t);
    const auto text = [](const fb::DataSet &s) {
        return TYiZhuDanChaXunTongJi::DanJuZongJiWenBen(s.value(0, 0).toLongLong(), s.tvalue(0, "K1").asDecimal(),
                                                        s.tvalue(0, "K2").asDecimal())
            .section(QLatin1Char(','), 0, 2);
    };
    timed(
        state,
        window<TYiZhuDanChaXunTongJiFrm>(
            [](TYiZhuDanChaXunTongJiFrm *w) {
                setDates(w->DanJuYe.page.DateEdit_Dt1, w->DanJuYe.page.DateEdit_Dt2);
                w->DanJuYe.page.Button_ChaXun->click();
            },
            [](TYiZhuDanChaXunTongJiFrm *w) {
                const fb::DataSet &ds = w->DanJuYe.page.ShuJu();
                return Shown{ds.rowCount(), figures(ds, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}) +
                                                QLatin1Char(' ') +
                                                w->DanJuYe.page.Label_ZongJi->text().section(QLatin1Char(','), 0, 2)};
            }),
        [&] {
            const fb::DataSet ds = TYiZhuDanChaXunTongJi::DanJu(*g_dm, t);
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}) +
                                            QLatin1Char(' ') +
                                            TYiZhuDanChaXunTongJi::DanJuZongJi(*g_dm, t, ds).section(QLatin1Char(','), 0, 2)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet s = g_dm->Query(sums.WenBen(), sums.CanShu());
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}) +
                                            QLatin1Char(' ') + text(s)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            return figures(ds, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}) + QLatin1Char(' ') +
                   text(g_dm->Query(all.WenBen(), all.CanShu()));
        });
}

// 收费单据查询, the bill list: the latest bills and the totals of all.
void chargeBills(benchmark::State &state)
{
    TShouFeiDanJuTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    using Lei = TShouFeiDanJuChaXun::Lei;
    TChaXunYuJu q(TShouFeiDanJuChaXun::JiChuWenBen(Lei::DanJu));
    TShouFeiDanJuChaXun::GouZao(q, Lei::DanJu, t);
    q.TianJia(QStringLiteral(" ORDER BY A.SHOUFEISHIJIAN DESC, A.SHOUFEIDANJUHAO DESC FETCH FIRST %1 ROWS ONLY")
                  .arg(TShouFeiDanJuChaXun::kShangXian));
    timed(
        state,
        window<TShouFeiDanJuChaXunFrm>(
            [](TShouFeiDanJuChaXunFrm *w) {
                TChaXunYe &p = w->Page[int(Lei::DanJu)];
                setDates(p.DateEdit_Dt1, p.DateEdit_Dt2);
                p.Button_ChaXun->click();
            },
            [](TShouFeiDanJuChaXunFrm *w) {
                const TChaXunYe &p = w->Page[int(Lei::DanJu)];
                // the summary less the note that the list is cut
                const QString text = p.Label_ZongJi->text();
                const int cut = text.lastIndexOf(QStringLiteral("（列表只列出"));
                return Shown{p.ShuJu().rowCount(), figures(p.ShuJu(), {QStringLiteral("ZJE")}) + QLatin1Char(' ') +
                                                       (cut < 0 ? text : text.left(cut))};
            }),
        [&] {
            const fb::DataSet ds = TShouFeiDanJuChaXun::ChaXun(*g_dm, Lei::DanJu, t);
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("ZJE")}) + QLatin1Char(' ') +
                                            TShouFeiDanJuChaXun::ZongJiWenBen(TShouFeiDanJuChaXun::ZongJi(*g_dm, t))};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet s = g_dm->Query(
                QStringLiteral("SELECT COUNT(*), SUM(A.XJ_A1K1 - A.XJ_A1K2 + A.XJ_A2K1 - A.XJ_A2K2), "
                               "SUM(A.XJ_A1K2 + A.XJ_A2K2), SUM(A.XJ_A1K2), SUM(A.XJ_A2K2), "
                               "SUM(A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4)) FROM G_AE23_A1 A "
                               "WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2"),
                {{"SQLDt1", q.CanShu().value("SQLDt1")}, {"SQLDt2", q.CanShu().value("SQLDt2")}});
            TShouFeiDanJuChaXun::HeJi h;
            h.zhangShu = s.value(0, 0).toLongLong();
            h.yhje = s.value(0, 1).value<Decimal>();
            h.zje = s.value(0, 2).value<Decimal>();
            h.a1k2 = s.value(0, 3).value<Decimal>();
            h.a2k2 = s.value(0, 4).value<Decimal>();
            h.qianFei = s.value(0, 5).value<Decimal>();
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("ZJE")}) + QLatin1Char(' ') +
                                            TShouFeiDanJuChaXun::ZongJiWenBen(h)};
        });
}

// 收入支出汇总: the counter payments less what the account paid, against the plain sums.
void incomeSummary(benchmark::State &state)
{
    const QDate from = firstDay(), to = lastDay();
    using H = TShouRuZhiChuHuiZong;
    timed(
        state,
        window<TShouRuZhiChuHuiZongFrm>(
            [](TShouRuZhiChuHuiZongFrm *w) {
                setDates(w->DateEdit_Dt1, w->DateEdit_Dt2);
                w->Button_HuiZong->click();
            },
            [](TShouRuZhiChuHuiZongFrm *w) {
                const auto sum = [](const QLabel *l) { return l->text().section(QLatin1Char(' '), -1).trimmed(); };
                return Shown{w->Grid[H::MenZhenShouFei].model->rowCount(),
                             sum(w->Label_HeJi[H::MenZhenShouFei]) + QLatin1Char(' ') +
                                 sum(w->Label_HeJi[H::ShouChuChengBen]) + QLatin1Char(' ') + sum(w->Label_MaoLiRun)};
            }),
        [&] {
            const auto r = TShouRuZhiChuHuiZong(*g_dm).HuiZong(from, to);
            return Shown{r.rows[TShouRuZhiChuHuiZong::MenZhenShouFei].rowCount(),
                         r.heji[TShouRuZhiChuHuiZong::MenZhenShouFei].toString(2) + QLatin1Char(' ') +
                             r.heji[TShouRuZhiChuHuiZong::ShouChuChengBen].toString(2) + QLatin1Char(' ') +
                             r.maoLiRun().toString(2)};
        },
        [&] {
            Decimal heji[H::KuaiShu];
            int rows = 0;
            for (int i = 0; i < H::KuaiShu; ++i) {
                const fb::DataSet ds = g_dm->Query(H::WenBen(H::Kuai(i)), H::CanShu(H::Kuai(i), from, to));
                heji[i] = ChaXunGongJu::HeJi(ds, QStringLiteral("JINE"));
                if (i == H::MenZhenShouFei)
                    rows = ds.rowCount();
            }
            const Decimal mao = heji[H::MenZhenShouFei] + heji[H::YuFuFei] + heji[H::QianFeiHuiKuan] -
                                heji[H::ShouChuChengBen];
            return Shown{rows, heji[H::MenZhenShouFei].toString(2) + QLatin1Char(' ') +
                                   heji[H::ShouChuChengBen].toString(2) + QLatin1Char(' ') + mao.toString(2)};
        },
        [&] {
            TChaXunYuJu d(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE :SQLDt1 <= :SQLDt2"));
            d.SheRiQi(from, to);
            const fb::Params p{{"SQLDt1", d.CanShu().value("SQLDt1")}, {"SQLDt2", d.CanShu().value("SQLDt2")}};
            const fb::DataSet paid = g_dm->Query(
                QStringLiteral("SELECT COALESCE(SUM(XJ_A2K3_INIT), 0) FROM G_AE23_A1 "
                               "WHERE SHOUFEISHIJIAN >= :SQLDt1 AND SHOUFEISHIJIAN <= :SQLDt2 "
                               "AND COALESCE(FUKUAN_A2, '') <> '预付费抵扣'"),
                p);
            const fb::DataSet account = g_dm->Query(
                QStringLiteral("SELECT COALESCE(SUM(K.JINE_K2), 0) FROM G_AE22_A3 K JOIN G_AE23_A1 A ON "
                               "A.SHOUFEIDANJUHAO = K.GUANLIANDANJUHAO WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND "
                               "A.SHOUFEISHIJIAN <= :SQLDt2 AND COALESCE(A.FUKUAN_A2, '') <> '预付费抵扣' AND "
                               "K.KOUFEIFANGSHI = '前台收费抵扣' AND NOT K.ZUOFEIBIAOZHI"),
                p);
            const fb::DataSet cost = g_dm->Query(
                QStringLiteral("SELECT COALESCE(SUM(B.JJ * B.SL), 0) FROM G_KC_C1 A JOIN G_KC_C2 B ON "
                               "A.CHUKUDANJUHAO = B.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN >= :SQLDt1 AND "
                               "A.HUAJIASHIJIAN <= :SQLDt2 AND A.CHUKUDANLEIXING IN ('前台划价销售', '医嘱划价出库')"),
                p);
            const Decimal counter = paid.value(0, 0).value<Decimal>() - account.value(0, 0).value<Decimal>();
            const Decimal c = cost.value(0, 0).value<Decimal>();
            // the year has no deposits, repayments or journal lines
            return counter.toString(2) + QLatin1Char(' ') + c.toString(2) + QLatin1Char(' ') + (counter - c).toString(2);
        });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    busyyear::Sizes &s = g_sizes;
    int statistics = 1;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
                                   .number("days", s.days, 1)
                                   .number("patients", s.patients, 1)
                                   .number("items", s.items, 10)
                                   .number("tickets", s.tickets, 0)
                                   .number("logs", s.logs, 0)
                                   .number("bills", s.bills, 0)
                                   .number("issues", s.issues, 0)
                                   .number("orders", s.orders, 0)
                                   .number("lines", s.lines, 1)
                                   .number("batches", s.batches, 1)
                                   .number("iterations", g_iterations, 1)
                                   .number("statistics", statistics, 0)
                                   .text("database", g_database)
                                   .rest();
    s.statistics = statistics != 0;
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = g_database.isEmpty() ? dir.filePath(QStringLiteral("year.fdb")) : g_database;
    std::unique_ptr<TMyDataModule> dm;
    try {
        QElapsedTimer t;
        t.start();
        if (!QFile::exists(params.database)) {
            benchsupport::makeClinicDatabase(params);
            fb::Connection c;
            c.open(params);
            busyyear::generate(c, s);
            fprintf(stderr, "the year (%d days) made in %.1f s\n", s.days, t.elapsed() / 1000.0);
        }
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        g_dm = dm.get();
        SetMyDataModule(g_dm);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the year's data: %s\n", e.what());
        return 1;
    }
    // the windows' local settings in a folder of the run's own
    TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
    IniCfgDataModule = &ini;
    const std::pair<const char *, void (*)(benchmark::State &)> cases[] = {
        {"issue_ledger", issueLedger}, {"log_register", logRegister}, {"orders", orders},
        {"charge_bills", chargeBills}, {"income_summary", incomeSummary}};
    for (const auto &c : cases)
        benchmark::RegisterBenchmark(c.first, c.second)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IniCfgDataModule = nullptr;
    SetMyDataModule(nullptr);
    g_dm = nullptr;
    dm.reset();
    return g_failed ? 1 : 0;
}
