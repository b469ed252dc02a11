// The issue half of the inventory upload: sales (3505), returns to the supplier (3504), and
// transfers out, losses and scrapping (a lone 3502), each with its withdrawal.
#include "UYiBaoJinXiaoCun.h"
#include "UYiBaoJinXiaoCun_NeiBu.h"

#include "data/UDataAccess.h"

using namespace yibao_jinxiaocun;

namespace {

// A refused report: the first message of a sale or return, and a stock change.
const QString kChuKuKuCuo = QStringLiteral("上传 [%1] 出库库到医保端出现错误，错误信息是:");
const QString kChuKuCuo = QStringLiteral("上传 [%1] 出库到医保端出现错误，错误信息是:");

// Gives midnight of a date column, or an invalid QDateTime when the column holds no date. The
// invalid value carries through: with an empty SHENGCHANRIQI, manu_date.date() is invalid too, and
// riQi then puts NULL in the log row instead of a made-up day.
QDateTime riQiShiJian(const fb::DataSet &ds, int row, const char *name)
{
    const QDate d = ds.value(row, QString::fromLatin1(name)).toDate();
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

// Reports one line of the ChuKuMingXi waiting list. It first looks up which message the line
// needs, then fills that message's record, a log row (f.jiLu) and a send callback, and leaves the
// sending and local writing to BaoGaoHang. Sales and returns also pass a second callback for the
// stock change that goes with them.
TYiBaoJinXiaoCun::HangJieGuo TYiBaoJinXiaoCun::ShangChuanChuKuHang(const fb::DataSet &ds, int row, QString &errormsg)
{
    errormsg.clear();
    // A row outside the list is skipped rather than failed, and errormsg stays empty, so the
    // caller has nothing to show for it.
    if (row < 0 || row >= ds.rowCount())
        return HangJieGuo::TiaoGuo;
    const QString name = text(ds, row, "MC");
    const QString kind = text(ds, row, "CHUKUDANLEIXING");
    // The message depends on two types: that of the issue note and that of the receipt note the
    // goods came from, which the list joins in as RUKUDANLEIXING. A pair with no entry is not
    // reportable and is skipped without a message.
    const LeiXing *k = ChaLeiXing(kind, false, text(ds, row, "RUKUDANLEIXING"));
    if (!k)
        return HangJieGuo::TiaoGuo;
    const QString first = QString::fromLatin1(k->first);
    const QString yiShangChuan = QStringLiteral("当前 [%1] 出库明细已经上传医保，不能重复上传!").arg(name);
    // Reading the settings, querying and sending can all throw. Everything from here on is inside
    // the try so that the caller gets ShiBai and a readable text instead of an exception.
    try {
        const qint64 line = integer(ds, row, "CHUKU_MINGXIJILUSN");
        const qint64 mlsn = integer(ds, row, "MLSN");
        const qint64 danju = integer(ds, row, "CHUKUDANJUHAO");
        const QString rx = rxFlag(ds, row);
        const QDateTime huaJia = ds.value(row, QStringLiteral("HUAJIASHIJIAN")).toDateTime();
        const Decimal sj = decimal(ds, row, "SJ");
        const Decimal sl = decimal(ds, row, "SL");
        const QString opter = m_yb.PeiZhi().YBJK_YIBAOJINGBANRENXINGMING;

        // the line's stock change: alone, or as the companion of its sale or return
        auto stockChange = [&](const QString &chgType, const QString &bchno) {
            return bianGeng(ds, row, chgType, bchno, sj, sl, huaJia, opter);
        };

        // The trace codes are fetched when a send callback calls this, not while the record is
        // being filled. A sale passes them twice, with its 3505 and with its companion 3502.
        auto codes = [&] {
            QStringList list;
            HuoQuZhuiSuMa(false, line, list);
            return list;
        };
        // The three records live outside the branches because sendFirst captures them by reference
        // and runs only after the branch has ended. The message header x is local to its branch,
        // so the callbacks copy it; capturing it by reference would leave it dangling.
        TYbKcFaSong f;
        std::function<bool(QString &)> sendFirst;
        _Rec_3502_In c;
        _Rec_3505_In s;
        _Rec_3504_In t;
        if (first == QLatin1String("3502")) {
            // One header serves both the log row and the send, so the message id stored as MSGID_1
            // is the one the message went out with. Calling XinXiaoXi again for the send would
            // break that link.
            const XiaoXi x = XinXiaoXi();
            c = stockChange(QString::fromLatin1(k->chgType), XinPiCiHao());
            f = XinBaoGao(QStringLiteral("3502"), QStringLiteral("G_KC_C2"), line, mlsn, name, x, c.fixmedins_bchno,
                          QStringLiteral("G_BA01_K3502"), true);
            f.jiLu.columns = BianGengLie(c, x, false, danju, line, kind, mlsn, false);
            // A lone stock change has no sale or return to point to, so its link column is written
            // empty.
            f.jiLu.columns.append({"GUANLIANDAN_BCHNO", QString()});
            sendFirst = [&, x](QString &err) { return ShangChuan_3502(c, codes(), x.msgid, x.inf_time, err); };
        } else if (first == QLatin1String("3505")) {
            const XiaoXi x = XinXiaoXi();
            // A settlement number decides how the whole sale is described. With one, the sale goes
            // as type 1 with the insurance visit id and the insured person's name; without one, it
            // goes as hi_feesetl_type 0 and MDTRT_SETL_TYPE 2, with the charge bill number as
            // mdtrt_sn and the name from the issue note.
            const bool settled = !text(ds, row, "YBJK_SETL_ID").isEmpty();
            const QString bill = text(ds, row, "SHOUFEIDANJUHAO");
            const QString doctorId = text(ds, row, "YISHENGSHENFENZHENGHAO");
            const QString doctor = text(ds, row, "YISHENGXINGMING");
            s.med_list_codg = text(ds, row, "YBJKBM");
            s.fixmedins_hilist_id = QString::number(mlsn);
            s.fixmedins_hilist_name = name;
            // A sale gets a new batch number of its own, unlike a return, which must reuse the
            // number of its receipt.
            s.fixmedins_bchno = XinPiCiHao();
            s.prsc_dr_cert_type = QStringLiteral("01");
            s.prsc_dr_certno = doctorId;
            s.prsc_dr_name = doctor;
            s.phar_cert_type = QStringLiteral("01");
            s.phar_certno = doctorId;
            s.phar_name = doctor;
            s.phar_prac_cert_no = text(ds, row, "YAOSHIZHENGJIANHAO");
            s.hi_feesetl_type = settled ? QStringLiteral("1") : QStringLiteral("0");
            s.setl_id = text(ds, row, "YBJK_SETL_ID");
            s.mdtrt_sn = settled ? text(ds, row, "YBJK_MDTRT_ID") : bill;
            s.psn_no = text(ds, row, "YBJK_PSN_NO");
            s.psn_cert_type = text(ds, row, "YBJK_PSN_CERT_TYPE");
            s.certno = text(ds, row, "YBJK_CERTNO");
            s.psn_name = settled ? text(ds, row, "YBJK_PSN_NAME") : text(ds, row, "XM");
            s.manu_lotnum = text(ds, row, "CHANPINPIHAO");
            s.manu_date = riQiShiJian(ds, row, "SHENGCHANRIQI");
            s.expy_end = riQiShiJian(ds, row, "YOUXIAORIQI");
            s.rx_flag = rx;
            s.trdn_flag = QStringLiteral("0");
            s.finl_trns_pric = sj;
            s.rx_circ_flag = QStringLiteral("0");
            s.rtal_docno = bill;
            s.stoout_no = QString::number(danju);
            s.shelf_posi = text(ds, row, "BAIFANGWEIZHI");
            s.sel_retn_cnt = sl;
            s.sel_retn_time = huaJia;
            s.sel_retn_opter_name = opter;
            s.MDTRT_SETL_TYPE = settled ? QStringLiteral("1") : QStringLiteral("2");
            f = XinBaoGao(QStringLiteral("3505"), QStringLiteral("G_KC_C2"), line, mlsn, name, x, s.fixmedins_bchno,
                          QStringLiteral("G_BA01_K3505"), true);
            // The log row is filled from the record that is sent, so the two cannot drift apart.
            // SHIFOUCHEHUI starts as false, which is what lets the row show up in the ChuKu_3505
            // list for withdrawal.
            f.jiLu.columns = {
                {"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"CHUKUDANJUHAO", danju},
                {"CHUKU_MINGXIJILUSN", line}, {"MLSN", mlsn}, {"MED_LIST_CODG", s.med_list_codg},
                {"FIXMEDINS_HILIST_NAME", name}, {"FIXMEDINS_BCHNO", s.fixmedins_bchno},
                {"PRSC_DR_CERT_TYPE", s.prsc_dr_cert_type}, {"PRSC_DR_CERTNO", s.prsc_dr_certno},
                {"PRSC_DR_NAME", s.prsc_dr_name}, {"PHAR_CERT_TYPE", s.phar_cert_type}, {"PHAR_CERTNO", s.phar_certno},
                {"PHAR_NAME", s.phar_name}, {"PHAR_PRAC_CERT_NO", s.phar_prac_cert_no},
                {"HI_FEESETL_TYPE", s.hi_feesetl_type}, {"SETL_ID", s.setl_id}, {"MDTRT_SN", s.mdtrt_sn},
                {"PSN_NO", s.psn_no}, {"PSN_CERT_TYPE", s.psn_cert_type}, {"CERTNO", s.certno},
                {"PSN_NAME", s.psn_name}, {"MANU_LOTNUM", s.manu_lotnum}, {"MANU_DATE", riQi(s.manu_date.date())},
                {"EXPY_END", riQi(s.expy_end.date())}, {"RX_FLAG", s.rx_flag}, {"TRDN_FLAG", s.trdn_flag},
                {"FINL_TRNS_PRIC", dec(s.finl_trns_pric)}, {"RXNO", s.rxno}, {"RX_CIRC_FLAG", s.rx_circ_flag},
                {"RTAL_DOCNO", s.rtal_docno}, {"STOOUT_NO", s.stoout_no}, {"BCHNO", s.bchno},
                {"DRUG_PROD_BARC", s.drug_prod_barc}, {"SHELF_POSI", s.shelf_posi},
                {"SEL_RETN_CNT", dec(s.sel_retn_cnt)}, {"SEL_RETN_TIME", s.sel_retn_time}, {"MEMO", s.memo},
                {"SHIFOUCHEHUI", false}, {"MSGID_1", x.msgid}, {"MDTRT_SETL_TYPE", s.MDTRT_SETL_TYPE}};
            sendFirst = [&, x](QString &err) { return ShangChuan_3505(s, codes(), x.msgid, x.inf_time, err); };
        } else {
            // the return goes under the batch its receipt line was reported with, as that
            // receipt stands now (it may have been withdrawn since the list was read)
            const qint64 ruKuLine = integer(ds, row, "RUKU_MINGXIJILUSN");
            // Only a receipt line still flagged as uploaded counts. No row and a blank batch
            // number both leave b empty, and the return is then refused before a message header is
            // made or anything is sent.
            const fb::DataSet ruKu = dataaccess::query(m_dm, QStringLiteral("SELECT YBJK_KUCUN_FIXMEDINS_BCHNO FROM G_KC_R2 "
                                                               "WHERE MINGXIJILUSN = :SN AND YBJK_KUCUN_SHIFOUSHANGCHUAN"),
                                                {{"SN", ruKuLine}});
            const QString b = ruKu.rowCount() ? ruKu.value(0, 0).toString().trimmed() : QString();
            if (b.isEmpty()) {
                errormsg = QStringLiteral("上传 [%1] 供货商退货出库信息失败！必须先将这笔对应的供货商进货入库上传医保，"
                                          "之后才能传输本笔退货出库。")
                               .arg(name);
                return HangJieGuo::ShiBai;
            }
            const XiaoXi x = XinXiaoXi();
            t.med_list_codg = text(ds, row, "YBJKBM");
            t.fixmedins_hilist_id = QString::number(mlsn);
            t.fixmedins_hilist_name = name;
            t.fixmedins_bchno = b;
            t.spler_name = text(ds, row, "GONGHUOSHANGMINGCHENG");
            t.manu_date = riQiShiJian(ds, row, "SHENGCHANRIQI");
            t.expy_end = riQiShiJian(ds, row, "YOUXIAORIQI");
            t.finl_trns_pric = sj;
            // The sign is turned round for the return message only. With SL = 5 the 3504 carries
            // -5, while its companion stock change still carries 5, because stockChange takes sl
            // as it is.
            t.purc_retn_cnt = -sl;
            t.purc_invo_no = QStringLiteral("1");
            t.rx_flag = rx;
            t.purc_retn_stoin_time = huaJia;
            t.purc_retn_opter_name = opter;
            t.medins_prod_purc_no = QString::number(ruKuLine);
            f = XinBaoGao(QStringLiteral("3504"), QStringLiteral("G_KC_C2"), line, mlsn, name, x, b,
                          QStringLiteral("G_BA01_K3504"), true);
            // The note number column is CHUKU_DANJUHAO in this table but CHUKUDANJUHAO in
            // G_BA01_K3505, so the column lists of the two branches cannot be swapped or merged.
            f.jiLu.columns = {
                {"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"CHUKU_DANJUHAO", danju},
                {"CHUKU_MINGXIJILUSN", line}, {"MLSN", mlsn}, {"MED_LIST_CODG", t.med_list_codg},
                {"FIXMEDINS_HILIST_NAME", name}, {"FIXMEDINS_BCHNO", b}, {"SPLER_NAME", t.spler_name},
                {"MANU_DATE", riQi(t.manu_date.date())}, {"EXPY_END", riQi(t.expy_end.date())},
                {"FINL_TRNS_PRIC", dec(t.finl_trns_pric)}, {"PURC_RETN_CNT", dec(t.purc_retn_cnt)},
                {"RX_FLAG", t.rx_flag}, {"PURC_RETN_STOIN_TIME", t.purc_retn_stoin_time}, {"MEMO", t.memo},
                {"MEDINS_PROD_PURC_NO", t.medins_prod_purc_no}, {"SHIFOUCHEHUI", false}, {"MSGID_1", x.msgid}};
            // The 3504 itself takes no trace codes; for a return they travel only with the
            // companion 3502.
            sendFirst = [&, x](QString &err) { return ShangChuan_3504(t, x.msgid, x.inf_time, err); };
        }

        // A type without a companion passes an empty callback, so its one message is the whole
        // report.
        if (!k->companion)
            return BaoGaoHang(f, sendFirst, yiShangChuan, kChuKuCuo.arg(name), {}, errormsg);
        // a sale or return is followed by its stock change, linked to it by transaction and log row
        return BaoGaoHang(f, sendFirst, yiShangChuan, kChuKuKuCuo.arg(name), [&] {
            // The companion is built inside the callback and gets its own message header and its
            // own new batch number, even for a return whose 3504 used the receipt's batch. The
            // first message's data reaches it through f.
            const XiaoXi cx = XinXiaoXi();
            const _Rec_3502_In g = stockChange(QString::fromLatin1(k->chgType), XinPiCiHao());
            return FaGuanLianDan(f, g, cx, BianGengLie(g, cx, false, danju, line, kind, mlsn, true), codes,
                                 kBenDiXieRu.arg(name), kChuKuCuo.arg(name));
        }, errormsg);
    } catch (const std::exception &ex) {
        errormsg = kChuKuCuo.arg(name) + dataaccess::userErrorText(ex);
        return HangJieGuo::ShiBai;
    }
}

// Withdraws a reported sale. The row comes from the ChuKu_3505 list, so the columns read here are
// those of the log table, not of the waiting list.
QString TYiBaoJinXiaoCun::CheHuiXiaoShou(const fb::DataSet &ds, int row,
                                         const std::function<bool(const QString &)> &confirm)
{
    const CheHuiDingYi d{QStringLiteral("G_BA01_K3505"), QStringLiteral("4"),
                         QStringLiteral("没有已经上传医保的划价销售出库数据，请重新提取!"),
                         QStringLiteral("当前划价收费出库已经从医保撤回上传，不能重复撤回!"), kBenDiShanChu};
    // All three values go in through one arg call, which replaces them in a single pass; a name
    // that happens to contain %2 is therefore shown as it is. shuLiang drops trailing zeros, so
    // 2.500 reads 2.5.
    return CheHui(ds, row, d, [&] {
        return QStringLiteral("确认要撤回 [%1] 的划价销售出库上传医保吗?\r\n上传时间:%2   库存量 %3")
            .arg(text(ds, row, "FIXMEDINS_HILIST_NAME"),
                 shiJian(ds.value(row, QStringLiteral("SHANGCHUANSHIJIAN")).toDateTime()),
                 shuLiang(decimal(ds, row, "SEL_RETN_CNT")));
    }, confirm, [&](qint64 logSn, const QString &, const QString &m1, TYbKcCheHui &c) {
        const qint64 line = integer(ds, row, "CHUKU_MINGXIJILUSN");
        // Two different keys are in play: the qingChu entries take the issue line's number, while
        // the log entry takes the log row's own number together with the message id.
        c.qingChu = {{"G_KC_C2", line}, {"G_KC_C2T2", line}};
        c.riZhi.append({QStringLiteral("G_BA01_K3505"), logSn, m1});
        QStringList notes;
        // The companion 3502 has to be withdrawn with its sale, since the lists of lone stock
        // changes leave companions out. Its remarks are collected in notes and returned joined by
        // line breaks, or as an empty text when there are none.
        GuanLianDanCheHui(QStringLiteral("3505"), logSn, c, notes);
        return notes.join(QStringLiteral("\r\n"));
    });
}

QString TYiBaoJinXiaoCun::CheHuiTuiHuo(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm)
{
    return CheHuiCaiGouPiCi(ds, row, true, confirm);
}

QString TYiBaoJinXiaoCun::CheHuiQiTaChuKu(const fb::DataSet &ds, int row,
                                          const std::function<bool(const QString &)> &confirm)
{
    return CheHuiDan3502(ds, row, false, confirm);
}
