#pragma once
// Style resources shared by the windows: the six skins and the default operator portraits.
// Created at start-up before the main window.
//
// A skin is a Qt style sheet compiled into the program (":/skins/*.qss"). StyleBook_Main is the
// sheet the whole application wears (QApplication::setStyleSheet), so exchanging it re-skins
// every open window at once. It starts as the green skin; QieHuanPiFu exchanges it.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class TIniCfgDataModule;

class TStyleDataModule : public QObject {
    Q_OBJECT
public:
    // Local setting that holds the skin number (absent = 0).
    static constexpr int SkinSettingKey = 34;
    static constexpr int SkinCount = 6;

    explicit TStyleDataModule(QObject *owner = nullptr);
    ~TStyleDataModule() override;

    // Applies skin xuhao: 0 green large font, 1 the platform's own look, 2 dark grey, 3 black
    // large font, 4 black small font, 5 white. Any other number changes nothing.
    void QieHuanPiFu(int xuhao);
    // The skin number stored on this workstation (absent or unreadable = 0).
    static int SkinSetting(TIniCfgDataModule *ini);
    // Caption of the menu action of a skin, "" for numbers outside 0..5.
    static QString SkinCaption(int xuhao);
    // The style sheet of a skin as compiled in; "" for skin 1 and unknown numbers.
    static QString SkinStyleSheet(int xuhao);

    // The sheet the application wears now.
    QString StyleBook_Main;
    // Sources of the skins.
    QString StyleBook_Main_MetroGreen;
    QString StyleBook_Main_GrayBlack;
    QString StyleBook_Main_MetroBlack;
    QString StyleBook_Main_NeroBlack;
    QString StyleBook_Main_White;
    // Contrast ratio of two colours (1 to 21) by their relative luminance, as the
    // accessibility guidelines define it: text wants at least 4.5, a frame or mark 3.
    static double ContrastRatio(const QColor &a, const QColor &b);
    // Own look of the balloon hint and of popups, independent of the skin.
    static QString StyleBook_GlobalHintUseSpecial();
    static QString StyleBook_GlobalTPopupUseOnly();

    // Default operator portraits, 64 x 64: index 0 "Male", index 1 "Female".
    QList<QPixmap> m_ImageList_Person;
    // Portrait for an operator without a picture: "Male" when the sex, trimmed, is "男".
    QPixmap DefaultPortrait(const QString &sex) const;
    static QPixmap DrawPortrait(bool male);

private:
    static QString loadSheet(const QString &name);
    static void deepenPlatformHighlight();
};

TStyleDataModule *StyleDataModule();
