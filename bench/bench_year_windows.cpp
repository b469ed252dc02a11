// The list windows over a year of a busy clinic (BusyYear.h), each opened (offscreen), its dates
// set to the last 365 days and its query button pressed, against its own statements run bare
// on the same data in the same run. For each, medians of:
//   first_ms   the press until the window has painted its first screen (a list that streams
//              shows its first rows before the rest has come; goal: under 1 s);
//   whole_ms   the press until the whole list and its summary are there (streamed in the
//              background while the window stays responsive);
//   query_ms   the window's reads alone (its functions, without the grid);
//   bare_ms    its statements run bare; ratio = whole_ms / bare_ms;
// with the rows shown and peak_mb, the peak resident memory over the open window before its
// first query (goal: at most +100 MB). The run fails when the rows or sums the window shows
// differ from those of the bare statements or of a plain statement that works them out
// another way, or the window shows a message.
//   bench_year_windows [--days=N] [--patients=N] [--items=N] [--tickets=N] [--logs=N] [--bills=N]
//                      [--issues=N] [--orders=N] [--lines=N] [--batches=N] [--iterations=N]
//                      [--statistics=0|1|2] [--database=PATH] [google benchmark flags]
// --statistics=0 leaves the index statistics as the empty tables had them (a database that grew
// in use and was never restored), so the plans must hold without them; 1 refreshes them (as a
// restored database has them); 2, the default, runs every window on both, the year made once
// without them and copied with them, each case named .../no_statistics and .../statistics.
// --database keeps the year in PATH, made there when it does not exist (then the sizes apply)
// and read as it is when it does; with both, the copy with statistics is PATH.statistics.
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
#include "registers/UGuaHaoJieZhenTongJiChaXunFrm.h"
#include "registers/UMenZhenDengJiRiZhiChaXun.h"
#include "registers/UYiZhuDanChaXunTongJiFrm.h"
#include "stock/UWuPinChuKuChaXun.h"
#include "stock/UWuPinChuKuHuiZongFrm.h"
#include "stock/UWuPinChuKuMingXiChaXunFrm.h"
#include "stock/UWuPinRuKuMingXiChaXunFrm.h"
#include "stock/UYaoCaiZhangBu.h"
#include "stock/UYaoCaiZhangBuFrm.h"
#include "tools/UWanNengChaXunFrm.h"
#include "tools/UWanNengChaXunModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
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
// `done`, for a list that streams, tells when its whole list and summary are there.
struct Window {
    std::function<QWidget *()> open;
    std::function<void(QWidget *)> press;
    std::function<Shown(QWidget *)> shown;
    std::function<bool(QWidget *)> done;
};

template <class W>
Window window(std::function<void(W *)> press, std::function<Shown(W *)> shown,
              std::function<bool(W *)> done = {})
{
    static TmyUserSecurityData usd;
    Window win{[] { return static_cast<QWidget *>(new W(nullptr, usd)); },
               [press](QWidget *w) { press(static_cast<W *>(w)); },
               [shown](QWidget *w) { return shown(static_cast<W *>(w)); },
               {}};
    if (done)
        win.done = [done](QWidget *w) { return done(static_cast<W *>(w)); };
    return win;
}

// A query page is done when its rows have all come and its summary is shown.
bool pageDone(const TChaXunYe &p)
{
    return !p.Grid.model->isFetching() && p.IsSummarized();
}

// Runs events until the window is done (a generous limit: a stuck list fails the run).
bool waitDone(const Window &win, QWidget *w)
{
    if (!win.done)
        return true;
    QElapsedTimer limit;
    limit.start();
    while (!win.done(w)) {
        if (limit.elapsed() > 600000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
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
    std::vector<double> firstMs, wholeMs, queryMs, bareMs;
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
                // layouts and updates, but no timer yet: what streams in the background and
                // the summaries come after this first screen
                QCoreApplication::sendPostedEvents();
                w->repaint();
                firstMs.push_back(t.nsecsElapsed() / 1e6);
                if (!waitDone(win, w.get())) {
                    g_failed = true;
                    state.SkipWithError("the list never ended");
                    return;
                }
                wholeMs.push_back(t.nsecsElapsed() / 1e6);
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
    state.counters["first_ms"] = medianOf(firstMs);
    state.counters["whole_ms"] = medianOf(wholeMs);
    state.counters["query_ms"] = medianOf(queryMs);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(wholeMs) / medianOf(bareMs) : 0;
    state.counters["peak_mb"] = (peakKb - open) / 1024.0;
    state.counters["window_mb"] = (open - before) / 1024.0;
    state.SetLabel(onScreen.figures.toStdString());
}

// 出库明细账查询: the latest lines of the year and the note counted by the server.
void issueLedger(benchmark::State &state)
{
    TWuPinChuKuChaXun::GuoLv g;
    g.from = firstDay();
    g.to = lastDay();
    fb::Params p;
    const QString sql = TWuPinChuKuChaXun::MingXiWenBen(g, p);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = "
                                         "A.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN BETWEEN :SQLDt1 AND :SQLDt2");
    const fb::Params dates{{"SQLDt1", p.value("SQLDt1")}, {"SQLDt2", p.value("SQLDt2")}};
    const QStringList money{QStringLiteral("XJ")};
    timed(
        state,
        window<TWuPinChuKuMingXiChaXunFrm>(
            [](TWuPinChuKuMingXiChaXunFrm *w) {
                setDates(w->DateEdit_Dt1, w->DateEdit_Dt2);
                w->Button_ChaXun->click();
            },
            [money](TWuPinChuKuMingXiChaXunFrm *w) {
                const fb::DataSet &ds = w->m_list.model->dataSet();
                return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + w->Label_TiShi->text()};
            },
            [](TWuPinChuKuMingXiChaXunFrm *w) {
                return !w->m_list.model->isFetching() && ChaXunGongJu::IsSummarized(w->Label_TiShi);
            }),
        [&] {
            const fb::DataSet ds = TWuPinChuKuChaXun::MingXi(*g_dm, g);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') +
                                            TWuPinChuKuChaXun::MingXiTiShi(TWuPinChuKuChaXun::MingXiShu(*g_dm, g))};
        },
        // the window runs this statement and the count
        [&] {
            const fb::DataSet ds = g_dm->Query(sql, p);
            const qint64 n = g_dm->Query(count, dates).value(0, 0).toLongLong();
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + TWuPinChuKuChaXun::MingXiTiShi(n)};
        },
        // the plain way: every line of the range sorted whole, the latest document first, the
        // cap kept, and the note from the count
        [&] {
            const fb::DataSet ds = g_dm->Query(
                QStringLiteral("SELECT CAST(B.SL * B.SJ AS NUMERIC(18,2)) AS XJ FROM G_KC_C1 A JOIN "
                               "G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN BETWEEN :SQLDt1 AND "
                               ":SQLDt2 ORDER BY A.HUAJIASHIJIAN DESC, A.CHUKUDANJUHAO DESC, B.MINGXIJILUSN FETCH "
                               "FIRST %1 ROWS ONLY")
                    .arg(TWuPinChuKuChaXun::kShangXian),
                dates);
            const qint64 n = g_dm->Query(count, dates).value(0, 0).toLongLong();
            return figures(ds, money) + QLatin1Char(' ') + TWuPinChuKuChaXun::MingXiTiShi(n);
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
            },
            [](TMenZhenDengJiRiZhiChaXunFrm *w) { return pageDone(w->Page); }),
        [&] {
            const fb::DataSet ds = TMenZhenDengJiRiZhiChaXun::ChaXun(*g_dm, t);
            return Shown{ds.rowCount(), QString::number(ds.rowCount()) + QLatin1Char(' ') +
                                            TMenZhenDengJiRiZhiChaXun::ZongJi(*g_dm, t).section(QStringLiteral("（"), 0, 0)};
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
    TYiZhuDanChaXunTongJi::DanJuLieBiaoTiaoJian(all, t);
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
            },
            [](TYiZhuDanChaXunTongJiFrm *w) { return pageDone(w->DanJuYe.page); }),
        [&] {
            const fb::DataSet ds = TYiZhuDanChaXunTongJi::DanJu(*g_dm, t);
            return Shown{ds.rowCount(), figures(ds, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}) +
                                            QLatin1Char(' ') +
                                            TYiZhuDanChaXunTongJi::DanJuZongJi(*g_dm, t).section(QLatin1Char(','), 0, 2)};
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

// 处方医嘱项目明细查询: the lines of the latest orders, counted and summed by the server.
void orderLines(benchmark::State &state)
{
    TYiZhuTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    TChaXunYuJu q(TYiZhuDanChaXunTongJi::MingXiWenBen());
    TYiZhuDanChaXunTongJi::GouZaoMingXi(q, t);
    TChaXunYuJu sums(TYiZhuDanChaXunTongJi::MingXiHeJiWenBen());
    TYiZhuDanChaXunTongJi::GouZaoMingXi(sums, t);
    const auto text = [](const fb::DataSet &s) {
        return TYiZhuDanChaXunTongJi::MingXiZongJiWenBen(s.value(0, "ZIJI").toLongLong(), s.value(0, "SL").toLongLong(),
                                                         s.tvalue(0, "K1").asDecimal(), s.tvalue(0, "K2").asDecimal())
            .section(QLatin1Char(','), 0, 2);
    };
    const QStringList money{QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")};
    timed(
        state,
        window<TYiZhuDanChaXunTongJiFrm>(
            [](TYiZhuDanChaXunTongJiFrm *w) {
                w->Tabs->setCurrentIndex(1);
                setDates(w->MingXiYe.page.DateEdit_Dt1, w->MingXiYe.page.DateEdit_Dt2);
                w->MingXiYe.page.Button_ChaXun->click();
            },
            [money](TYiZhuDanChaXunTongJiFrm *w) {
                const fb::DataSet &ds = w->MingXiYe.page.ShuJu();
                return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') +
                                                w->MingXiYe.page.Label_ZongJi->text().section(QLatin1Char(','), 0, 2)};
            },
            [](TYiZhuDanChaXunTongJiFrm *w) { return pageDone(w->MingXiYe.page); }),
        [&] {
            const fb::DataSet ds = TYiZhuDanChaXunTongJi::MingXi(*g_dm, t);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') +
                                            TYiZhuDanChaXunTongJi::MingXiZongJi(*g_dm, t).section(QLatin1Char(','), 0, 2)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet s = g_dm->Query(sums.WenBen(), sums.CanShu());
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + text(s)};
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
    TShouFeiDanJuChaXun::GouZaoLieBiao(q, Lei::DanJu, t);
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
            },
            [](TShouFeiDanJuChaXunFrm *w) { return pageDone(w->Page[int(Lei::DanJu)]); }),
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

// The date pair of the last 365 days as the windows bind it.
fb::Params yearDates()
{
    TChaXunYuJu d(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE :SQLDt1 <= :SQLDt2"));
    d.SheRiQi(firstDay(), lastDay());
    return d.CanShu();
}

// 收费单据查询, the line list: the lines of the latest bills and the count of all.
void chargeLines(benchmark::State &state)
{
    TShouFeiDanJuTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    using Lei = TShouFeiDanJuChaXun::Lei;
    TChaXunYuJu q(TShouFeiDanJuChaXun::JiChuWenBen(Lei::MingXi));
    TShouFeiDanJuChaXun::GouZaoLieBiao(q, Lei::MingXi, t);
    const fb::Params dates = yearDates();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = "
                                         "A.SHOUFEIDANJUHAO WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2");
    const auto money = QStringList{QStringLiteral("XJJE"), QStringLiteral("YHJE")};
    timed(
        state,
        window<TShouFeiDanJuChaXunFrm>(
            [](TShouFeiDanJuChaXunFrm *w) {
                TChaXunYe &p = w->Page[int(Lei::MingXi)];
                setDates(p.DateEdit_Dt1, p.DateEdit_Dt2);
                p.Button_ChaXun->click();
            },
            [money](TShouFeiDanJuChaXunFrm *w) {
                const TChaXunYe &p = w->Page[int(Lei::MingXi)];
                return Shown{p.ShuJu().rowCount(), figures(p.ShuJu(), money) + QLatin1Char(' ') + p.Label_ZongJi->text()};
            },
            [](TShouFeiDanJuChaXunFrm *w) { return pageDone(w->Page[int(Lei::MingXi)]); }),
        [&] {
            const fb::DataSet ds = TShouFeiDanJuChaXun::ChaXun(*g_dm, Lei::MingXi, t);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') +
                                            TShouFeiDanJuChaXun::MingXiShuWenBen(TShouFeiDanJuChaXun::MingXiShu(*g_dm, t))};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const qint64 n = g_dm->Query(count, dates).value(0, 0).toLongLong();
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + TShouFeiDanJuChaXun::MingXiShuWenBen(n)};
        },
        // the plain way: every line of the range sorted whole, newest bill first, the cap kept
        [&] {
            const fb::DataSet ds = g_dm->Query(
                QStringLiteral("SELECT B.DJ_K2 * B.SL AS XJJE, (B.DJ_K1 - B.DJ_K2) * B.SL AS YHJE FROM G_AE23_A1 A "
                               "JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO WHERE A.SHOUFEISHIJIAN >= "
                               ":SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 ORDER BY A.SHOUFEISHIJIAN DESC, "
                               "A.SHOUFEIDANJUHAO DESC, B.MINGXIJILUSN FETCH FIRST %1 ROWS ONLY")
                    .arg(TShouFeiDanJuChaXun::kShangXian),
                dates);
            const qint64 n = g_dm->Query(count, dates).value(0, 0).toLongLong();
            return figures(ds, money) + QLatin1Char(' ') + TShouFeiDanJuChaXun::MingXiShuWenBen(n);
        });
}

// 收费单据查询, a sum tab: its grouped rows, against the lines grouped with the catalogue joined
// to every line.
void chargeSums(benchmark::State &state, TShouFeiDanJuChaXun::Lei lei, const QString &plainSql)
{
    TShouFeiDanJuTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    TChaXunYuJu q(TShouFeiDanJuChaXun::JiChuWenBen(lei, t));
    TShouFeiDanJuChaXun::GouZaoLieBiao(q, lei, t);
    const QStringList money{QStringLiteral("HJJE")};
    // the rows in their order with their amounts, as one text
    const auto text = [](const fb::DataSet &ds) {
        QStringList parts;
        for (int r = 0; r < ds.rowCount(); ++r)
            parts << ds.value(r, 0).toString().trimmed() + QLatin1Char('=') +
                         ds.value(r, QStringLiteral("HJJE")).value<Decimal>().toString(2);
        return QString::number(qHash(parts.join(QLatin1Char(';'))));
    };
    timed(
        state,
        window<TShouFeiDanJuChaXunFrm>(
            [lei](TShouFeiDanJuChaXunFrm *w) {
                TChaXunYe &p = w->Page[int(lei)];
                setDates(p.DateEdit_Dt1, p.DateEdit_Dt2);
                p.Button_ChaXun->click();
            },
            [lei, money, text](TShouFeiDanJuChaXunFrm *w) {
                const TChaXunYe &p = w->Page[int(lei)];
                return Shown{p.ShuJu().rowCount(), figures(p.ShuJu(), money) + QLatin1Char(' ') + text(p.ShuJu())};
            }),
        [&] {
            const fb::DataSet ds = TShouFeiDanJuChaXun::ChaXun(*g_dm, lei, t);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + text(ds)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + text(ds)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(plainSql, yearDates());
            return figures(ds, money) + QLatin1Char(' ') + text(ds);
        });
}

void chargeItemSums(benchmark::State &state)
{
    chargeSums(state, TShouFeiDanJuChaXun::Lei::MingXiHuiZong,
               QStringLiteral("SELECT MAX(C.LB_3MDLB) AS LB_3MDLB, B.MLSN, MAX(B.MC) AS MC, SUM(B.DJ_K2 * B.SL) AS HJJE "
                              "FROM G_AE23_A2 B JOIN G_AE23_A1 A ON A.SHOUFEIDANJUHAO = B.SHOUFEIDANJUHAO LEFT JOIN "
                              "G_3MMX C ON C.MLSN = B.MLSN WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= "
                              ":SQLDt2 GROUP BY B.MLSN ORDER BY 1, 3"));
}

void chargeClassSums(benchmark::State &state)
{
    chargeSums(state, TShouFeiDanJuChaXun::Lei::DaLeiBieHuiZong,
               QStringLiteral("SELECT C.LB_3MDLB, SUM(B.DJ_K2 * B.SL) AS HJJE FROM G_AE23_A2 B JOIN G_AE23_A1 A ON "
                              "A.SHOUFEIDANJUHAO = B.SHOUFEIDANJUHAO LEFT JOIN G_3MMX C ON C.MLSN = B.MLSN WHERE "
                              "A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 GROUP BY C.LB_3MDLB ORDER BY 1"));
}

// 挂号接诊统计查询, the detail tab: the latest received tickets and the count and fees of all.
void receptionDetails(benchmark::State &state)
{
    TJieZhenTiaoJian t;
    t.from = firstDay();
    t.to = lastDay();
    TChaXunYuJu q(TGuaHaoJieZhenTongJi::MingXiWenBen());
    TGuaHaoJieZhenTongJi::GouZaoMingXi(q, t);
    const QStringList money{QStringLiteral("YINGSHOUJINE")};
    const int cap = TGuaHaoJieZhenTongJi::kShangXian;
    const auto summary = [cap](qint64 n, const Decimal &fees) {
        QString text = TGuaHaoJieZhenTongJi::MingXiZongJiWenBen(n, fees);
        if (n > cap)
            text += QStringLiteral("（列表只列出最近的 %1 张）").arg(cap);
        return text;
    };
    timed(
        state,
        window<TGuaHaoJieZhenTongJiChaXunFrm>(
            [](TGuaHaoJieZhenTongJiChaXunFrm *w) {
                setDates(w->MingXiYe.DateEdit_Dt1, w->MingXiYe.DateEdit_Dt2);
                w->MingXiYe.Button_ChaXun->click();
            },
            [money](TGuaHaoJieZhenTongJiChaXunFrm *w) {
                const fb::DataSet &ds = w->MingXiYe.ShuJu();
                return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + w->MingXiYe.Label_ZongJi->text()};
            },
            [](TGuaHaoJieZhenTongJiChaXunFrm *w) { return pageDone(w->MingXiYe); }),
        [&] {
            const fb::DataSet ds = TGuaHaoJieZhenTongJi::MingXi(*g_dm, t);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + TGuaHaoJieZhenTongJi::MingXiHeJi(*g_dm, t)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet n = g_dm->Query(
                QStringLiteral("SELECT COUNT(*), COALESCE(SUM(A.YINGSHOUJINE), 0) FROM G_GUAHAO_A2 A WHERE NOT "
                               "A.SHIFOUTUIHAO AND A.JIEZHENSHIJIAN >= :SQLDt1 AND A.JIEZHENSHIJIAN <= :SQLDt2"),
                yearDates());
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') +
                                            summary(n.value(0, 0).toLongLong(), n.value(0, 1).value<Decimal>())};
        },
        // the plain way: every ticket of the range, the latest received first, summed here
        [&] {
            const fb::DataSet all = g_dm->Query(
                QStringLiteral("SELECT A.YINGSHOUJINE FROM G_GUAHAO_A2 A WHERE NOT A.SHIFOUTUIHAO AND A.JIEZHENSHIJIAN "
                               ">= :SQLDt1 AND A.JIEZHENSHIJIAN <= :SQLDt2 ORDER BY A.JIEZHENSHIJIAN DESC"),
                yearDates());
            fb::DataSet kept(all.fields());
            for (int r = 0; r < std::min(all.rowCount(), cap); ++r)
                kept.appendRow(all.row(r));
            return figures(kept, money) + QLatin1Char(' ') + summary(all.rowCount(), ChaXunGongJu::HeJi(all, money[0]));
        });
}

// 入库明细账查询与纠错维护: the lines of the latest receipts and the count and amount of all.
void receiptLedger(benchmark::State &state)
{
    TWuPinRuKuJiuCuo::GuoLv g;
    g.from = firstDay();
    g.to = lastDay();
    fb::Params p;
    const QString sql = TWuPinRuKuJiuCuo::MingXiWenBen(g, p);
    const QStringList money{QStringLiteral("RKXJ")};
    timed(
        state,
        window<TWuPinRuKuMingXiChaXunFrm>(
            [](TWuPinRuKuMingXiChaXunFrm *w) {
                setDates(w->DateEdit1, w->DateEdit2);
                w->Button_ChaXun->click();
            },
            [money](TWuPinRuKuMingXiChaXunFrm *w) {
                const fb::DataSet &ds = w->m_list.model->dataSet();
                return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + w->Label_ZongJi->text()};
            },
            [](TWuPinRuKuMingXiChaXunFrm *w) {
                return !w->m_list.model->isFetching() && ChaXunGongJu::IsSummarized(w->Label_ZongJi);
            }),
        [&] {
            const fb::DataSet ds = TWuPinRuKuJiuCuo::MingXi(*g_dm, g);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + TWuPinRuKuJiuCuo::MingXiShuWenBen(*g_dm, g)};
        },
        [&] {
            const fb::DataSet ds = g_dm->Query(sql, p);
            return Shown{ds.rowCount(), figures(ds, money) + QLatin1Char(' ') + TWuPinRuKuJiuCuo::MingXiShuWenBen(*g_dm, g)};
        },
        // the plain way: every line of the range sorted whole, the cap kept, and counted apart
        [&] {
            const fb::DataSet ds = g_dm->Query(
                QStringLiteral("SELECT CAST(B.RUKUSHULIANG * B.JJ AS NUMERIC(18,2)) AS RKXJ FROM G_KC_R1 A JOIN G_KC_R2 B "
                               "ON B.RUKUDANJUHAO = A.RUKUDANJUHAO WHERE A.RUKUSHIJIAN >= :SQLDt1 AND A.RUKUSHIJIAN <= "
                               ":SQLDt2 ORDER BY A.RUKUSHIJIAN DESC, A.RUKUDANJUHAO DESC, B.MINGXIJILUSN FETCH FIRST %1 "
                               "ROWS ONLY")
                    .arg(TWuPinRuKuJiuCuo::kShangXian),
                p);
            const fb::DataSet all = g_dm->Query(
                QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CAST(B.RUKUSHULIANG * B.JJ AS NUMERIC(18,2))), 0) FROM "
                               "G_KC_R1 A JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO WHERE A.RUKUSHIJIAN >= "
                               ":SQLDt1 AND A.RUKUSHIJIAN <= :SQLDt2"),
                p);
            const qint64 n = all.value(0, 0).toLongLong();
            const QString sum = all.value(0, 1).value<Decimal>().toString(2);
            const QString note =
                n > TWuPinRuKuJiuCuo::kShangXian
                    ? QStringLiteral("共 %1 条入库明细,入库小计合计 %2 元。只列出最近的 %3 条,请缩小查询范围")
                          .arg(n)
                          .arg(sum)
                          .arg(TWuPinRuKuJiuCuo::kShangXian)
                    : QStringLiteral("共 %1 条入库明细,入库小计合计 %2 元").arg(n).arg(sum);
            return figures(ds, money) + QLatin1Char(' ') + note;
        });
}

// 出库汇总统计: one row per item issued over the year, against the plain sums of the lines.
void issueSummary(benchmark::State &state)
{
    TWuPinChuKuChaXun::GuoLv g;
    g.from = firstDay();
    g.to = lastDay();
    const QStringList money{QStringLiteral("CHUKUHEJIJINE"), QStringLiteral("XIAOSHOULIRUN")};
    timed(
        state,
        window<TWuPinChuKuHuiZongFrm>(
            [](TWuPinChuKuHuiZongFrm *w) {
                setDates(w->DateEdit_Dt1, w->DateEdit_Dt2);
                w->Button_TongJi->click();
            },
            [money](TWuPinChuKuHuiZongFrm *w) {
                const fb::DataSet &ds = w->m_list.model->dataSet();
                return Shown{ds.rowCount(), figures(ds, money)};
            }),
        [&] {
            const fb::DataSet ds = TWuPinChuKuChaXun::HuiZong(*g_dm, g);
            (void)TWuPinChuKuChaXun::HuiZongHeJi(ds);
            return Shown{ds.rowCount(), figures(ds, money)};
        },
        // its one statement
        [&] {
            const fb::DataSet ds = TWuPinChuKuChaXun::HuiZong(*g_dm, g);
            return Shown{ds.rowCount(), figures(ds, money)};
        },
        [&] {
            const fb::DataSet s = g_dm->Query(
                QStringLiteral("SELECT COUNT(DISTINCT B.MLSN), COALESCE(SUM(B.SL * B.SJ), 0), "
                               "COALESCE(SUM((B.SJ - B.JJ) * B.SL), 0) FROM G_KC_C1 A JOIN G_KC_C2 B ON "
                               "B.CHUKUDANJUHAO = A.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN BETWEEN :SQLDt1 AND :SQLDt2"),
                yearDates());
            return QStringLiteral("%1 %2 %3")
                .arg(s.value(0, 0).toLongLong())
                .arg(s.value(0, 1).value<Decimal>().toString(2), s.value(0, 2).value<Decimal>().toString(2));
        });
}

// 药材入库出库及存量综合查询: every item with its receipts, issues and stock over the year.
void stockLedger(benchmark::State &state)
{
    const auto rowsOf = [](const QList<TYaoCaiZhangBu::ZongHeHang> &rows) {
        return Shown{int(rows.size()), QString::number(rows.size())};
    };
    timed(
        state,
        window<TYaoCaiRuKuChuKuZongHeChaXunFrm>(
            [](TYaoCaiRuKuChuKuZongHeChaXunFrm *w) {
                setDates(w->m_riqi.DateEdit1, w->m_riqi.DateEdit2);
                w->Button_ChaXun->click();
            },
            [](TYaoCaiRuKuChuKuZongHeChaXunFrm *w) {
                const int n = w->m_list.model->rowCount();
                return Shown{n, QString::number(n)};
            }),
        [&] { return rowsOf(TYaoCaiZhangBu::ZongHe(*g_dm, firstDay(), lastDay(), [](int) {})); },
        // its statements bare: the receipts and issues before and within the range grouped by
        // item, and the catalogue; a row for each item with an opening stock or a movement
        [&] {
            const fb::Params d1 = {{"D1", yearDates().value("SQLDt1")}};
            const fb::Params d12 = {{"D1", yearDates().value("SQLDt1")}, {"D2", yearDates().value("SQLDt2")}};
            const QString ruKu = QStringLiteral(
                "SELECT B.MLSN, SUM(B.RUKUSHULIANG), SUM(B.JJ), COUNT(B.JJ), SUM(B.RUKUSHULIANG * B.JJ) FROM G_KC_R1 A "
                "JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO + 0 WHERE %1 GROUP BY B.MLSN");
            // the issues from their day sums
            const QString chuKu = QStringLiteral(
                "SELECT B.MLSN, SUM(B.SL), SUM(B.SJ_HE), SUM(B.SJ_SHU), SUM(B.SJJE) FROM G_KC_C2_RI_MX B WHERE %1 "
                "GROUP BY B.MLSN");
            QHash<qint64, qint64> opening;
            QSet<qint64> moved;
            for (const auto &[sql, sign] : {std::pair{ruKu.arg(QStringLiteral("A.RUKUSHIJIAN < :D1")), 1},
                                            std::pair{chuKu.arg(QStringLiteral("B.RIQI < CAST(CAST(:D1 AS TIMESTAMP) AS DATE)")), -1}}) {
                const fb::DataSet ds = g_dm->Query(sql, d1);
                for (int r = 0; r < ds.rowCount(); ++r)
                    opening[ds.value(r, 0).toLongLong()] += sign * ds.value(r, 1).toLongLong();
            }
            for (const QString &sql : {ruKu.arg(QStringLiteral("A.RUKUSHIJIAN >= :D1 AND A.RUKUSHIJIAN <= :D2")),
                                       chuKu.arg(QStringLiteral("B.RIQI >= CAST(CAST(:D1 AS TIMESTAMP) AS DATE) AND B.RIQI <= CAST(CAST(:D2 AS TIMESTAMP) AS DATE)"))}) {
                const fb::DataSet ds = g_dm->Query(sql, d12);
                for (int r = 0; r < ds.rowCount(); ++r)
                    if (ds.value(r, 1).toLongLong() != 0 || ds.value(r, 3).toLongLong() != 0)
                        moved.insert(ds.value(r, 0).toLongLong());
            }
            const fb::DataSet items = g_dm->Query(QStringLiteral(
                "SELECT MLSN, LB_3MDLB, MC, GG, DW, JX, JSM, YBLB, SCDWDZ, YBJKBM, YPSFJY, YPSFCFY FROM G_3MMX "
                "ORDER BY LB_3MDLB, MC, MLSN"));
            int n = 0;
            for (int r = 0; r < items.rowCount(); ++r) {
                const qint64 m = items.value(r, 0).toLongLong();
                n += opening.value(m) != 0 || moved.contains(m);
            }
            return Shown{n, QString::number(n)};
        },
        [&] {
            return QString::number(g_dm->Query(QStringLiteral("SELECT COUNT(*) FROM G_3MMX")).value(0, 0).toLongLong());
        });
}

// 万能查询, a subject opened whole: its first page, then the count of every row.
void universal(benchmark::State &state, const QString &subject)
{
    const TWanNengKeMu *s = WanNengChaXunKeMu(subject);
    const QString countSql = TWanNengChaXunModel::countSql(s->SQL);
    const auto text = [](qint64 n) { return QStringLiteral("数据结果:满足查询条件共 %1 条资料").arg(n); };
    timed(
        state,
        window<TWanNengChaXunFrm>(
            [subject](TWanNengChaXunFrm *w) {
                w->ComboBox_ChaXunKeMu->setCurrentIndex(0);
                w->ComboBox_ChaXunKeMu->setCurrentText(subject);
            },
            [](TWanNengChaXunFrm *w) {
                return Shown{w->m_Model->rowCount(),
                             QString::number(w->m_Model->rowCount()) + QLatin1Char(' ') + w->m_Label_ResultCount->text()};
            },
            [](TWanNengChaXunFrm *w) { return ChaXunGongJu::IsSummarized(w->m_Label_ResultCount); }),
        [&] {
            fb::DataSetModel grid;
            const TWanNengChaXunModel::Query q = TWanNengChaXunModel().build(s->SQL);
            grid.setCursor(TWanNengChaXunModel::prepare(g_dm->FDConnection_MainFireBird(), q));
            const qint64 n = TWanNengChaXunModel::count(g_dm->FDConnection_MainFireBird(), q);
            return Shown{grid.rowCount(), QString::number(grid.rowCount()) + QLatin1Char(' ') + text(n)};
        },
        [&] {
            const fb::DataSet page = g_dm->Query(
                QStringLiteral("SELECT FIRST %1 * FROM (").arg(fb::DataSetModel::DefaultBatch) + s->SQL + ") AS B");
            const qint64 n = g_dm->Query(countSql).value(0, 0).toLongLong();
            return Shown{page.rowCount(), QString::number(page.rowCount()) + QLatin1Char(' ') + text(n)};
        });
}

} // namespace

int main(int argc, char **argv)
{
    benchsupport::offscreenUnlessSet();
    QApplication app(argc, argv);
    busyyear::Sizes &s = g_sizes;
    int statistics = 2;
    std::vector<char *> rest = busyyear::yearOptions(argc, argv, s, g_iterations, g_database)
                                   .number("tickets", s.tickets, 0)
                                   .number("logs", s.logs, 0)
                                   .number("issues", s.issues, 0)
                                   .number("orders", s.orders, 0)
                                   .number("batches", s.batches, 1)
                                   .number("statistics", statistics, 0)
                                   .rest();
    // the year without statistics first: the copy with them is made from it
    s.statistics = statistics == 1;
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = g_database.isEmpty() ? dir.filePath(QStringLiteral("year.fdb")) : g_database;
    // the databases the cases run on, each with its name's suffix
    std::vector<std::pair<std::string, fb::ConnectParams>> years{{std::string(), params}};
    if (statistics == 2) {
        fb::ConnectParams with = params;
        with.database = params.database + QStringLiteral(".statistics");
        years = {{"/no_statistics", params}, {"/statistics", with}};
    }
    std::vector<std::unique_ptr<TMyDataModule>> dms;
    try {
        busyyear::makeUnlessKept(params, s);
        if (years.size() == 2 && !QFile::exists(years[1].second.database)) {
            if (!QFile::copy(params.database, years[1].second.database))
                throw std::runtime_error("cannot copy the year for its statistics");
            fb::Connection c;
            c.open(years[1].second);
            busyyear::refreshStatistics(c);
        }
        for (const auto &y : years) {
            dms.push_back(std::make_unique<TMyDataModule>());
            dms.back()->Connect(y.second);
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the year's data: %s\n", e.what());
        return 1;
    }
    // the windows' local settings in a folder of the run's own
    TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
    IniCfgDataModule = &ini;
    // each case on each database: the windows and the statements read the one it names
    const auto add = [&](const std::string &name, const std::function<void(benchmark::State &)> &run) {
        for (size_t i = 0; i < years.size(); ++i) {
            TMyDataModule *dm = dms[i].get();
            benchmark::RegisterBenchmark((name + years[i].first).c_str(),
                                         [dm, run](benchmark::State &st) {
                                             g_dm = dm;
                                             SetMyDataModule(dm);
                                             run(st);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(g_iterations);
        }
    };
    const std::pair<const char *, void (*)(benchmark::State &)> cases[] = {
        {"issue_ledger", issueLedger},        {"log_register", logRegister},
        {"orders", orders},                   {"order_lines", orderLines},
        {"charge_bills", chargeBills},
        {"charge_lines", chargeLines},        {"charge_item_sums", chargeItemSums},
        {"charge_class_sums", chargeClassSums}, {"reception_details", receptionDetails},
        {"receipt_ledger", receiptLedger},    {"issue_summary", issueSummary},
        {"stock_ledger", stockLedger},        {"income_summary", incomeSummary}};
    for (const auto &c : cases)
        add(c.first, c.second);
    // the universal query's subjects of lines and orders, opened whole
    for (const char *subject : {"收费项目明细万能查询", "门诊处方用药明细万能查询", "药材出库明细万能查询",
                                "门诊处方医嘱单万能查询"}) {
        const QString name = QString::fromUtf8(subject);
        add((QStringLiteral("universal/") + name).toStdString(), [name](benchmark::State &st) { universal(st, name); });
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IniCfgDataModule = nullptr;
    SetMyDataModule(nullptr);
    g_dm = nullptr;
    dms.clear();
    return g_failed ? 1 : 0;
}
