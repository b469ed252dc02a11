#pragma once
// The AI service settings dialog: the workstation's default provider, the connection settings
// of the four providers (saved on every close, API keys sealed by the settings store), a test,
// model list and balance per provider, and the clinic-wide switch of the assistant.
//
// Tests and queries wait in a local event loop with the dialog's pages disabled and a
// "取消等待" button, so the dialog stays responsive and a slow service can be given up.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TRenGongZhiNeng_FuZhuQi;
class TmyUserSecurityData;

class TRenGongZhiNengJieKouSheZhi : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TRenGongZhiNengJieKouSheZhi(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TRenGongZhiNengJieKouSheZhi() override;

    // The edits of one provider page (null where the provider has no such field).
    struct YeMian {
        QString biaoshi;
        QLineEdit *BaseURL = nullptr;
        QLineEdit *APIKey = nullptr;
        QLineEdit *Model = nullptr;
        QLineEdit *MaxToken = nullptr;
        QLineEdit *Temperature = nullptr;
        QLineEdit *BalanceQueryURL = nullptr;
        QLineEdit *ModelsQueryURL = nullptr;
        QLineEdit *OrganID = nullptr;
        QPlainTextEdit *Memo = nullptr;
    };
    const YeMian &yeMian(const QString &biaoshi) const { return *m_pages.constFind(biaoshi); }

    QComboBox *ComboBox_MoRenFuWuShang = nullptr;
    QCheckBox *CheckBox_QiYong = nullptr;
    QTabWidget *TabControl1 = nullptr;
    QPushButton *Button_Exit = nullptr;
    QPushButton *Button_QuXiao = nullptr;
    QLabel *Label_DengDai = nullptr;
    QPushButton *Button_CeShi_DeepSeek = nullptr;
    QPushButton *Button_YuEChaXun_DeepSeek = nullptr;
    QPushButton *Button_KeYongMoXingLieBiao_DeepSeek = nullptr;
    QPushButton *Button1 = nullptr; // OpenAI test
    QPushButton *Button2 = nullptr; // OpenAI model list
    QPushButton *Button3 = nullptr; // Doubao test
    QPushButton *Button4 = nullptr; // general test

    void done(int r) override;

private:
    void buildUi();
    QWidget *buildPage(const QString &biaoshi, const QString &baseHint, const QString &keyHint,
                       const QString &modelHint, const QString &maxTokenHint, const QString &temperatureHint);
    QWidget *buildNotes();
    std::unique_ptr<TRenGongZhiNeng_FuZhuQi> fromPage(const QString &biaoshi) const;
    void toPage(const QString &biaoshi);
    // Runs one test or query of a page's provider, waiting with the pages disabled.
    void run(const QString &biaoshi, const std::function<bool(TRenGongZhiNeng_FuZhuQi &, QString &)> &call);
    void save();

    const TmyUserSecurityData &m_pUSD;
    QHash<QString, YeMian> m_pages;
    bool m_QiYongYuanZhi = false;
    bool m_saved = false;
    std::atomic_bool m_cancel{false};
};
