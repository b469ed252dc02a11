-- Catalogue and stock: the three catalogues in one item table, its satellites
-- (barcode, insurance code match, special price), suppliers, receipts with their
-- batches, issues, trace codes, sale-price changes, stock-take and drug maintenance.
--
-- Keys and document numbers are BIGINT; stock quantities are whole numbers in the
-- item's smallest unit; prices carry four decimals, money two.
-- R_GUID and R_LASTMODIFYTIME are filled by the generic row triggers when a
-- statement leaves them NULL.

-- ---------------------------------------------------------------------------
-- Catalogue
-- ---------------------------------------------------------------------------

-- Sub-categories shared by all major categories; never deleted.
CREATE TABLE G_3MLB (
    LBSN                BIGINT NOT NULL,
    LBMC                VARCHAR(50),
    SHIFOUXITONGGUANLI  BOOLEAN DEFAULT FALSE,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MLB PRIMARY KEY (LBSN)
);
-- The category window refuses a second category of the same name.
CREATE UNIQUE INDEX UQ_G_3MLB_LBMC ON G_3MLB (LBMC);

-- Catalogue items: drugs, herbs, patent medicines, consumables, fees and services.
CREATE TABLE G_3MMX (
    MLSN                        BIGINT NOT NULL,
    LB_3MDLB                    VARCHAR(50),
    LBSN                        BIGINT DEFAULT -1,
    MC                          VARCHAR(100),
    MC_K1                       VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    DJ_JJ                       NUMERIC(18,4) DEFAULT 0,
    DJ_SJ                       NUMERIC(18,4) DEFAULT 0,
    YBLB                        VARCHAR(10),
    YBJKBM                      VARCHAR(255),
    JSM                         VARCHAR(100),
    SCDWDZ                      VARCHAR(100),
    PZWH                        VARCHAR(50),
    YPCFYF1                     VARCHAR(50),
    YPCFYF2                     VARCHAR(50),
    YPSFCFY                     BOOLEAN DEFAULT FALSE,
    YPSFJY                      BOOLEAN DEFAULT FALSE,
    YPSFJK                      BOOLEAN DEFAULT FALSE,
    YPSLBJ                      INTEGER DEFAULT 0,
    BZXX                        VARCHAR(255),
    ISLOCKED                    BOOLEAN DEFAULT FALSE,
    SHIFOUXITONGGUANLI          BOOLEAN DEFAULT FALSE,
    KCSL                        INTEGER DEFAULT 0,
    JX                          VARCHAR(50),
    BAIFANGWEIZHI               VARCHAR(50),
    MRYL                        INTEGER DEFAULT 1,
    -- NULL until the item's initial stock is reported to the insurance platform
    YBJK_KUCUN_SHIFOUSHANGCHUAN BOOLEAN,
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX PRIMARY KEY (MLSN)
);
CREATE INDEX IX_G_3MMX_LB_3MDLB ON G_3MMX (LB_3MDLB);
CREATE INDEX IX_G_3MMX_LBSN ON G_3MMX (LBSN);
CREATE INDEX IX_G_3MMX_MC ON G_3MMX (MC);
CREATE INDEX IX_G_3MMX_JSM ON G_3MMX (JSM);
CREATE INDEX IX_G_3MMX_YBJKBM ON G_3MMX (YBJKBM);

-- Commodity barcode, at most one per item.
CREATE TABLE G_3MMX_A2 (
    MLSN                BIGINT NOT NULL,
    TIAOXINGMA          VARCHAR(100),
    SHULIANG            INTEGER DEFAULT 1,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX_A2 PRIMARY KEY (MLSN)
);
-- Scanning looks items up by barcode; the same barcode may belong to several items.
CREATE INDEX IX_G_3MMX_A2_TIAOXINGMA ON G_3MMX_A2 (TIAOXINGMA);

-- Current match of an item to the national insurance catalogue, at most one per item.
CREATE TABLE G_3MMX_A3 (
    MLSN                        BIGINT NOT NULL,
    GUOJIA_FUMA                 VARCHAR(200),
    SHENGJI_FUMA                VARCHAR(200),
    SHIZHOU_FUMA                VARCHAR(200),
    JIWEI_FUMA                  VARCHAR(200),
    CAOZUOYUANSN                BIGINT,
    BEIZHUXINXI                 VARCHAR(500),
    LIST_TYPE_VALUE             VARCHAR(50),
    LIST_TYPE_LABEL             VARCHAR(100),
    DUIMASHIJIAN                TIMESTAMP,
    YBJK_FUMA_SHIFOUSHANGCHUAN  BOOLEAN DEFAULT FALSE,
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX_A3 PRIMARY KEY (MLSN)
);
CREATE INDEX IX_G_3MMX_A3_GUOJIA_FUMA ON G_3MMX_A3 (GUOJIA_FUMA);
-- The matching list opens on the latest matchings first.
CREATE DESCENDING INDEX IX_G_3MMX_A3_DUIMASHIJIAN_D ON G_3MMX_A3 (DUIMASHIJIAN);

-- History of replaced and cancelled insurance matches.
CREATE TABLE G_3MMX_A3B2 (
    MINGXIJILUSN        BIGINT NOT NULL,
    MLSN                BIGINT,
    GUOJIA_FUMA         VARCHAR(200),
    SHENGJI_FUMA        VARCHAR(200),
    SHIZHOU_FUMA        VARCHAR(200),
    JIWEI_FUMA          VARCHAR(200),
    CAOZUOYUANSN        BIGINT,
    BEIZHUXINXI         VARCHAR(500),
    LIST_TYPE_VALUE     VARCHAR(50),
    LIST_TYPE_LABEL     VARCHAR(100),
    DUIMASHIJIAN        TIMESTAMP,
    ZUOFEISHIJIAN       TIMESTAMP,
    ZUOFEIZHESN         BIGINT,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX_A3B2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_3MMX_A3B2_MLSN ON G_3MMX_A3B2 (MLSN);

-- Special price of an item; a new registration moves the old one to the history.
CREATE TABLE G_3MMX_A4B1 (
    MINGXIJILUSN        BIGINT NOT NULL,
    MLSN                BIGINT,
    KAISHISHIJIAN       TIMESTAMP,
    JIEZHISHIJIAN       TIMESTAMP,
    DENGJIRENSN         BIGINT,
    BEIZHUXINXI         VARCHAR(200),
    DENGJISHIJIAN       TIMESTAMP,
    YUANJIA             NUMERIC(18,4),
    TEJIA               NUMERIC(18,4),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX_A4B1 PRIMARY KEY (MINGXIJILUSN)
);
-- An item has at most one special price: two workstations registering one for the
-- same item at once cannot both succeed.
CREATE UNIQUE INDEX UQ_G_3MMX_A4B1_MLSN ON G_3MMX_A4B1 (MLSN);
CREATE INDEX IX_G_3MMX_A4B1_JIEZHISHIJIAN ON G_3MMX_A4B1 (JIEZHISHIJIAN);

-- Ended, stopped and replaced special prices.
CREATE TABLE G_3MMX_A4B2 (
    MINGXIJILUSN        BIGINT NOT NULL,
    MLSN                BIGINT,
    KAISHISHIJIAN       TIMESTAMP,
    JIEZHISHIJIAN       TIMESTAMP,
    DENGJIRENSN         BIGINT,
    BEIZHUXINXI         VARCHAR(200),
    DENGJISHIJIAN       TIMESTAMP,
    YUANJIA             NUMERIC(18,4),
    TEJIA               NUMERIC(18,4),
    BIANGENGRENSN       BIGINT,
    BIANGENGSHIJIAN     TIMESTAMP,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_3MMX_A4B2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_3MMX_A4B2_MLSN ON G_3MMX_A4B2 (MLSN);
CREATE INDEX IX_G_3MMX_A4B2_DENGJISHIJIAN ON G_3MMX_A4B2 (DENGJISHIJIAN);

-- ---------------------------------------------------------------------------
-- Suppliers
-- ---------------------------------------------------------------------------

-- The supplier grid inserts rows directly, so the key comes from the database.
CREATE TABLE G_GONGHUOSHANG (
    GONGHUOSHANGSN      BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL,
    MINGCHENG           VARCHAR(100),
    DIZHI               VARCHAR(100),
    DIANHUA             VARCHAR(50),
    LIANXIREN           VARCHAR(50),
    LIANXIRENDIANHUA    VARCHAR(50),
    KAIHUYINHANG        VARCHAR(50),
    KAIHUMINGCHENG      VARCHAR(50),
    KAIHUZHANGHAO       VARCHAR(50),
    ISLOCKED            BOOLEAN DEFAULT FALSE,
    CHUANZHENHAOMA      VARCHAR(50),
    DIANZIYOUJIAN       VARCHAR(50),
    BEIZHUXINXI         VARCHAR(100),
    JSM                 VARCHAR(100),
    SHIFOUXITONGGUANLI  BOOLEAN DEFAULT FALSE,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_GONGHUOSHANG PRIMARY KEY (GONGHUOSHANGSN)
);
-- Supplier names are unique and never change.
CREATE UNIQUE INDEX UQ_G_GONGHUOSHANG_MINGCHENG ON G_GONGHUOSHANG (MINGCHENG);

-- ---------------------------------------------------------------------------
-- Receipts: header, batches, correction log, trace codes
-- ---------------------------------------------------------------------------

CREATE TABLE G_KC_R1 (
    RUKUDANJUHAO        BIGINT NOT NULL,
    CAOZUOYUANSN        BIGINT,
    RUKUSHIJIAN         TIMESTAMP,
    GONGHUOSHANGSN      BIGINT,
    RUKUDANLEIXING      VARCHAR(50),
    DENGJISHIJIAN       TIMESTAMP,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_R1 PRIMARY KEY (RUKUDANJUHAO)
);
CREATE INDEX IX_G_KC_R1_RUKUSHIJIAN ON G_KC_R1 (RUKUSHIJIAN);
CREATE DESCENDING INDEX IX_G_KC_R1_RUKUSHIJIAN_D ON G_KC_R1 (RUKUSHIJIAN);
CREATE INDEX IX_G_KC_R1_GONGHUOSHANGSN ON G_KC_R1 (GONGHUOSHANGSN);

-- One receipt line is one batch; SHENGYUSHULIANG is what is left of it.
CREATE TABLE G_KC_R2 (
    MINGXIJILUSN                BIGINT NOT NULL,
    RUKUDANJUHAO                BIGINT,
    MLSN                        BIGINT,
    MC                          VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    RUKUSHULIANG                INTEGER DEFAULT 0,
    SHENGYUSHULIANG             INTEGER DEFAULT 0,
    JJ                          NUMERIC(18,4),
    SJ                          NUMERIC(18,4),
    CHANPINPIHAO                VARCHAR(100),
    SHENGCHANRIQI               DATE,
    YOUXIAORIQI                 DATE,
    -- NULL until the line is reported to the insurance inventory
    YBJK_KUCUN_SHIFOUSHANGCHUAN BOOLEAN,
    YBJK_KUCUN_FIXMEDINS_BCHNO  VARCHAR(50),
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_R2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_R2_RUKUDANJUHAO ON G_KC_R2 (RUKUDANJUHAO);
-- Batch allocation walks an item's batches by nearest expiry, then smallest remainder;
-- without expiry order, by smallest remainder.
CREATE INDEX IX_G_KC_R2_MLSN_YXRQ_SYSL ON G_KC_R2 (MLSN, YOUXIAORIQI, SHENGYUSHULIANG);
CREATE INDEX IX_G_KC_R2_MLSN_SYSL ON G_KC_R2 (MLSN, SHENGYUSHULIANG);
-- Expiry alerts scan batches by expiry date.
CREATE INDEX IX_G_KC_R2_YOUXIAORIQI ON G_KC_R2 (YOUXIAORIQI);

-- One row per correction or deletion of a receipt line: values before (_1) and after (_2).
CREATE TABLE G_KC_R2_A2 (
    MINGXIJILUSN                BIGINT NOT NULL,
    CAOZUOYUANSN                BIGINT,
    XIUGAISHIJIAN               TIMESTAMP,
    XIUGAIBEIZHUXINXI           VARCHAR(500),
    MLSN                        BIGINT,
    MC                          VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    RUKUDANJUHAO_1              BIGINT,
    CAOZUOYUANSN_1              BIGINT,
    RUKUSHIJIAN_1               TIMESTAMP,
    GONGHUOSHANGSN_1            BIGINT,
    MINGXIJILUSN_1              BIGINT,
    RUKUSHULIANG_1              INTEGER,
    JJ_1                        NUMERIC(18,4),
    CHANPINPIHAO_1              VARCHAR(100),
    SHENGCHANRIQI_1             DATE,
    YOUXIAORIQI_1               DATE,
    RUKUSHULIANG_2              INTEGER,
    JJ_2                        NUMERIC(18,4),
    CHANPINPIHAO_2              VARCHAR(100),
    SHENGCHANRIQI_2             DATE,
    YOUXIAORIQI_2               DATE,
    RUKUSHIJIAN_2               TIMESTAMP,
    YBJK_KUCUN_SHIFOUSHANGCHUAN BOOLEAN,
    YBJK_KUCUN_FIXMEDINS_BCHNO  VARCHAR(50),
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_R2_A2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_R2_A2_MINGXIJILUSN_1 ON G_KC_R2_A2 (MINGXIJILUSN_1);
CREATE INDEX IX_G_KC_R2_A2_XIUGAISHIJIAN ON G_KC_R2_A2 (XIUGAISHIJIAN);
CREATE INDEX IX_G_KC_R2_A2_MLSN ON G_KC_R2_A2 (MLSN);

-- Trace codes received with a batch; used = issued once, split = issued again.
CREATE TABLE G_KC_R3 (
    MINGXIJILUSN        BIGINT NOT NULL,
    RUKU_MINGXIJILUSN   BIGINT,
    MLSN                BIGINT,
    ZHUISUMA            VARCHAR(200),
    SHIFOUSHIYONG       BOOLEAN DEFAULT FALSE,
    SHIFOUCHAILING      BOOLEAN DEFAULT FALSE,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_R3 PRIMARY KEY (MINGXIJILUSN)
);
-- A code is recorded once per batch; the list write checks before inserting.
CREATE UNIQUE INDEX UQ_G_KC_R3_RUKU_ZHUISUMA ON G_KC_R3 (RUKU_MINGXIJILUSN, ZHUISUMA);
-- One pack is in stock once: of the rows not yet issued, one holds a code. Issued rows key as
-- NULL, which a unique index admits any number of times. Two workstations recording the same
-- code at once meet here; the second waits for the first and is refused once it commits.
CREATE UNIQUE INDEX UQ_G_KC_R3_ZAIKU_ZHUISUMA ON G_KC_R3 COMPUTED BY (IIF(SHIFOUSHIYONG IS FALSE, ZHUISUMA, NULL));
-- Issue and revocation find a code by item and code text.
CREATE INDEX IX_G_KC_R3_MLSN_ZHUISUMA ON G_KC_R3 (MLSN, ZHUISUMA);
CREATE INDEX IX_G_KC_R3_ZHUISUMA ON G_KC_R3 (ZHUISUMA);

-- ---------------------------------------------------------------------------
-- Issues: header, lines (one per batch taken), issued trace codes, archives
-- ---------------------------------------------------------------------------

CREATE TABLE G_KC_C1 (
    CHUKUDANJUHAO       BIGINT NOT NULL,
    CHUKUPICIHAO        BIGINT,
    CAOZUOYUANSN        BIGINT,
    HUAJIASHIJIAN       TIMESTAMP,
    CHUKUDANLEIXING     VARCHAR(50),
    SHIFOUPEISONG       BOOLEAN DEFAULT FALSE,
    PEISONGSHIJIAN      TIMESTAMP,
    PEISONGYUANSN       BIGINT,
    SHOUFEIDANJUHAO     BIGINT DEFAULT -1,
    BINGRENSN           BIGINT,
    XM                  VARCHAR(100),
    XB                  VARCHAR(10),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_C1 PRIMARY KEY (CHUKUDANJUHAO)
);
CREATE INDEX IX_G_KC_C1_SHOUFEIDANJUHAO ON G_KC_C1 (SHOUFEIDANJUHAO);
CREATE INDEX IX_G_KC_C1_HUAJIASHIJIAN ON G_KC_C1 (HUAJIASHIJIAN);
CREATE DESCENDING INDEX IX_G_KC_C1_HUAJIASHIJIAN_D ON G_KC_C1 (HUAJIASHIJIAN);
CREATE INDEX IX_G_KC_C1_CHUKUPICIHAO ON G_KC_C1 (CHUKUPICIHAO);
CREATE INDEX IX_G_KC_C1_BINGRENSN ON G_KC_C1 (BINGRENSN);

CREATE TABLE G_KC_C2 (
    MINGXIJILUSN                BIGINT NOT NULL,
    CHUKUDANJUHAO               BIGINT,
    MLSN                        BIGINT,
    MC                          VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    SL                          INTEGER DEFAULT 0,
    SJ                          NUMERIC(18,4),
    JJ                          NUMERIC(18,4),
    RUKU_MINGXIJILUSN           BIGINT,
    YPSFJY                      BOOLEAN DEFAULT FALSE,
    YBLB                        VARCHAR(10),
    -- NULL until the line is reported to the insurance inventory
    YBJK_KUCUN_SHIFOUSHANGCHUAN BOOLEAN,
    YBJK_KUCUN_FIXMEDINS_BCHNO  VARCHAR(50),
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_C2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_C2_CHUKUDANJUHAO ON G_KC_C2 (CHUKUDANJUHAO);
-- A batch that any issue line names cannot be deleted or shrunk below it.
CREATE INDEX IX_G_KC_C2_RUKU_MINGXIJILUSN ON G_KC_C2 (RUKU_MINGXIJILUSN);
CREATE INDEX IX_G_KC_C2_MLSN ON G_KC_C2 (MLSN);

-- Revoked issue documents.
CREATE TABLE G_KC_C1T2 (
    CHUKUDANJUHAO       BIGINT NOT NULL,
    CHUKUPICIHAO        BIGINT,
    CAOZUOYUANSN        BIGINT,
    HUAJIASHIJIAN       TIMESTAMP,
    CHUKUDANLEIXING     VARCHAR(50),
    SHIFOUPEISONG       BOOLEAN,
    PEISONGSHIJIAN      TIMESTAMP,
    PEISONGYUANSN       BIGINT,
    SHOUFEIDANJUHAO     BIGINT,
    BINGRENSN           BIGINT,
    XM                  VARCHAR(100),
    XB                  VARCHAR(10),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CHEXIAOSHIJIAN      TIMESTAMP,
    CHEXIAOZHESN        BIGINT,
    CHEXIAOBEIZHUXINXI  VARCHAR(500),
    CONSTRAINT PK_G_KC_C1T2 PRIMARY KEY (CHUKUDANJUHAO)
);
CREATE INDEX IX_G_KC_C1T2_CHEXIAOSHIJIAN ON G_KC_C1T2 (CHEXIAOSHIJIAN);
CREATE INDEX IX_G_KC_C1T2_SHOUFEIDANJUHAO ON G_KC_C1T2 (SHOUFEIDANJUHAO);

-- Lines of revoked issue documents.
CREATE TABLE G_KC_C2T2 (
    MINGXIJILUSN                BIGINT NOT NULL,
    CHUKUDANJUHAO               BIGINT,
    MLSN                        BIGINT,
    MC                          VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    SL                          INTEGER,
    SJ                          NUMERIC(18,4),
    JJ                          NUMERIC(18,4),
    RUKU_MINGXIJILUSN           BIGINT,
    YPSFJY                      BOOLEAN,
    YBLB                        VARCHAR(10),
    YBJK_KUCUN_SHIFOUSHANGCHUAN BOOLEAN,
    YBJK_KUCUN_FIXMEDINS_BCHNO  VARCHAR(50),
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CHEXIAOSHIJIAN              TIMESTAMP,
    CHEXIAOZHESN                BIGINT,
    CHEXIAOBEIZHUXINXI          VARCHAR(500),
    CONSTRAINT PK_G_KC_C2T2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_C2T2_CHUKUDANJUHAO ON G_KC_C2T2 (CHUKUDANJUHAO);
CREATE INDEX IX_G_KC_C2T2_MLSN ON G_KC_C2T2 (MLSN);

-- Trace codes issued with an issue line. The issue side names item and code, not the
-- batch; a code issued several times has several rows.
CREATE TABLE G_KC_C3 (
    MINGXIJILUSN            BIGINT NOT NULL,
    SHIFOUCHUKUDAN          BOOLEAN DEFAULT TRUE,
    CHUKU_MINGXIJILUSN      BIGINT,
    CHUKU_DANJUHAO          BIGINT,
    SHOUFEI_MINGXIJILUSN    BIGINT DEFAULT -1,
    SHOUFEI_DANJUHAO        BIGINT DEFAULT -1,
    MLSN                    BIGINT,
    ZHUISUMA                VARCHAR(200),
    SHIFOUCHAILING          BOOLEAN DEFAULT FALSE,
    R_GUID                  VARCHAR(50),
    R_LASTMODIFYTIME        TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_C3 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_C3_CHUKU_DANJUHAO ON G_KC_C3 (CHUKU_DANJUHAO);
CREATE INDEX IX_G_KC_C3_CHUKU_MINGXIJILUSN ON G_KC_C3 (CHUKU_MINGXIJILUSN);
CREATE INDEX IX_G_KC_C3_MLSN_ZHUISUMA ON G_KC_C3 (MLSN, ZHUISUMA);
CREATE INDEX IX_G_KC_C3_ZHUISUMA ON G_KC_C3 (ZHUISUMA);

-- ---------------------------------------------------------------------------
-- Sale-price change documents
-- ---------------------------------------------------------------------------

CREATE TABLE G_KC_T1 (
    TIAOJIADANJUHAO     BIGINT NOT NULL,
    CAOZUOYUANSN        BIGINT,
    TIAOJIASHIJIAN      TIMESTAMP,
    BEIZHUXINXI         VARCHAR(200),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_T1 PRIMARY KEY (TIAOJIADANJUHAO)
);
CREATE INDEX IX_G_KC_T1_TIAOJIASHIJIAN ON G_KC_T1 (TIAOJIASHIJIAN);

CREATE TABLE G_KC_T2 (
    MINGXIJILUSN        BIGINT NOT NULL,
    TIAOJIADANJUHAO     BIGINT,
    MLSN                BIGINT,
    MC                  VARCHAR(100),
    GG                  VARCHAR(50),
    DW                  VARCHAR(50),
    DJ1                 NUMERIC(18,4),
    DJ2                 NUMERIC(18,4),
    BZXX                VARCHAR(200),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_T2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_T2_TIAOJIADANJUHAO ON G_KC_T2 (TIAOJIADANJUHAO);
CREATE INDEX IX_G_KC_T2_MLSN ON G_KC_T2 (MLSN);

-- ---------------------------------------------------------------------------
-- Stock-take: header, counted batches, counted trace codes
-- ---------------------------------------------------------------------------

CREATE TABLE G_KC_P1 (
    PANDIANDANJUHAO     BIGINT NOT NULL,
    CAOZUOYUANSN        BIGINT,
    PANDIANSHIJIAN      TIMESTAMP,
    BEIZHUXINXI         VARCHAR(200),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_P1 PRIMARY KEY (PANDIANDANJUHAO)
);
CREATE INDEX IX_G_KC_P1_PANDIANSHIJIAN ON G_KC_P1 (PANDIANSHIJIAN);

-- YINGKUI_GUANLIANDANJUHAO: the gain receipt, the loss issue, or -1.
CREATE TABLE G_KC_P2 (
    MINGXIJILUSN                BIGINT NOT NULL,
    PANDIANDANJUHAO             BIGINT,
    MLSN                        BIGINT,
    MC                          VARCHAR(100),
    GG                          VARCHAR(50),
    DW                          VARCHAR(50),
    SL_ZHANGMIAN                INTEGER,
    SL_SHIJI                    INTEGER,
    YINGKUILEIXING              VARCHAR(50),
    YINGKUI_GUANLIANDANJUHAO    BIGINT DEFAULT -1,
    BEIZHUXINXI                 VARCHAR(200),
    YINGKUIYUANYIN              VARCHAR(200),
    DJ_JJ                       NUMERIC(18,4),
    DJ_SJ                       NUMERIC(18,4),
    SL_ZONGKUCUN                INTEGER,
    RUKU_MINGXIJILUSN           BIGINT,
    RUKU_GONGHUOSHANGSN         BIGINT,
    CHANPINPIHAO                VARCHAR(100),
    SHENGCHANRIQI               DATE,
    YOUXIAORIQI                 DATE,
    R_GUID                      VARCHAR(50),
    R_LASTMODIFYTIME            TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_P2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_P2_PANDIANDANJUHAO ON G_KC_P2 (PANDIANDANJUHAO);
CREATE INDEX IX_G_KC_P2_MLSN ON G_KC_P2 (MLSN);
CREATE INDEX IX_G_KC_P2_RUKU_MINGXIJILUSN ON G_KC_P2 (RUKU_MINGXIJILUSN);

CREATE TABLE G_KC_P3 (
    MINGXIJILUSN            BIGINT NOT NULL,
    PANDIAN_MINGXIJILUSN    BIGINT,
    MLSN                    BIGINT,
    ZHUISUMA                VARCHAR(200),
    R_GUID                  VARCHAR(50),
    R_LASTMODIFYTIME        TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KC_P3 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_KC_P3_PANDIAN_MXJLSN ON G_KC_P3 (PANDIAN_MINGXIJILUSN);

-- ---------------------------------------------------------------------------
-- Drug maintenance (periodic inspection of stored drugs)
-- ---------------------------------------------------------------------------

CREATE TABLE G_KCYH_A1 (
    YANGHUDANJUHAO      BIGINT NOT NULL,
    CAOZUOYUANSN        BIGINT,
    YANGHUSHIJIAN       TIMESTAMP,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KCYH_A1 PRIMARY KEY (YANGHUDANJUHAO)
);
CREATE INDEX IX_G_KCYH_A1_YANGHUSHIJIAN ON G_KCYH_A1 (YANGHUSHIJIAN);

CREATE TABLE G_KCYH_A2 (
    MINGXIJILUHAO       BIGINT NOT NULL,
    YANGHUDANJUHAO      BIGINT,
    MLSN                BIGINT,
    MC                  VARCHAR(100),
    GG                  VARCHAR(50),
    DW                  VARCHAR(50),
    CUNFANGWEIZHI       VARCHAR(50),
    WAIGUAN             VARCHAR(50),
    BAOZHUANG           VARCHAR(50),
    CHUCUNQINGKUANG     VARCHAR(50),
    YANGHUJIELUN        VARCHAR(50),
    WENDU               NUMERIC(9,2),
    SHIDU               NUMERIC(9,2),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_G_KCYH_A2 PRIMARY KEY (MINGXIJILUHAO)
);
CREATE INDEX IX_G_KCYH_A2_YANGHUDANJUHAO ON G_KCYH_A2 (YANGHUDANJUHAO);
CREATE INDEX IX_G_KCYH_A2_MLSN ON G_KCYH_A2 (MLSN);

-- Removed maintenance records, kept with who removed them and when: the columns of their table
-- in the same order, then CHEXIAOSHIJIAN, CHEXIAOZHESN and CHEXIAOBEIZHUXINXI. A header is
-- archived with the last of its lines.
CREATE TABLE G_KCYH_A1T2 (
    YANGHUDANJUHAO      BIGINT NOT NULL,
    CAOZUOYUANSN        BIGINT,
    YANGHUSHIJIAN       TIMESTAMP,
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CHEXIAOSHIJIAN      TIMESTAMP,
    CHEXIAOZHESN        BIGINT,
    CHEXIAOBEIZHUXINXI  VARCHAR(500),
    CONSTRAINT PK_G_KCYH_A1T2 PRIMARY KEY (YANGHUDANJUHAO)
);

CREATE TABLE G_KCYH_A2T2 (
    MINGXIJILUHAO       BIGINT NOT NULL,
    YANGHUDANJUHAO      BIGINT,
    MLSN                BIGINT,
    MC                  VARCHAR(100),
    GG                  VARCHAR(50),
    DW                  VARCHAR(50),
    CUNFANGWEIZHI       VARCHAR(50),
    WAIGUAN             VARCHAR(50),
    BAOZHUANG           VARCHAR(50),
    CHUCUNQINGKUANG     VARCHAR(50),
    YANGHUJIELUN        VARCHAR(50),
    WENDU               NUMERIC(9,2),
    SHIDU               NUMERIC(9,2),
    R_GUID              VARCHAR(50),
    R_LASTMODIFYTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CHEXIAOSHIJIAN      TIMESTAMP,
    CHEXIAOZHESN        BIGINT,
    CHEXIAOBEIZHUXINXI  VARCHAR(500),
    CONSTRAINT PK_G_KCYH_A2T2 PRIMARY KEY (MINGXIJILUHAO)
);
CREATE INDEX IX_G_KCYH_A2T2_YANGHUDANJUHAO ON G_KCYH_A2T2 (YANGHUDANJUHAO);
