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

-- The issue lines summed per issue day, item and document type, kept as the charge lines'
-- day sums are (see G_AE23_RI_MX): by the triggers below, in the same transaction as every
-- write of the lines or of a document's issue time or type. A document without a type is kept
-- under '', a line without an item under MLSN -1.
CREATE TABLE G_KC_C2_RI_MX (
    RIQI                DATE NOT NULL,
    MLSN                BIGINT NOT NULL,
    CHUKUDANLEIXING     VARCHAR(50) NOT NULL,
    HANGSHU             INTEGER NOT NULL,
    SL                  BIGINT,
    SJ_MIN              NUMERIC(18,4),
    SJ_MAX              NUMERIC(18,4),
    SJ_HE               NUMERIC(18,4),
    SJ_SHU              INTEGER NOT NULL,
    SJJE                NUMERIC(18,4),
    LRJE                NUMERIC(18,4),
    MC_MAX              VARCHAR(100),
    GG_MAX              VARCHAR(50),
    DW_MAX              VARCHAR(50),
    CONSTRAINT PK_G_KC_C2_RI_MX PRIMARY KEY (RIQI, MLSN, CHUKUDANLEIXING)
);

SET TERM ^ ;

-- Adds one line to its day's row.
CREATE OR ALTER PROCEDURE P_G_KC_C2_RI_MX_ADD (RIQI DATE, MLSN BIGINT, LX VARCHAR(50), SL INTEGER,
  SJ NUMERIC(18,4), JJ NUMERIC(18,4), MC VARCHAR(100), GG VARCHAR(50), DW VARCHAR(50))
AS
DECLARE I INTEGER;
BEGIN
  -- twice at most, as for the charge lines
  I = 0;
  WHILE (I < 2) DO
  BEGIN
    I = I + 1;
    UPDATE G_KC_C2_RI_MX S SET S.HANGSHU = S.HANGSHU + 1,
      S.SL = IIF(S.SL IS NULL, :SL, S.SL + COALESCE(:SL, 0)),
      S.SJ_MIN = IIF(S.SJ_MIN IS NULL OR :SJ < S.SJ_MIN, :SJ, S.SJ_MIN),
      S.SJ_MAX = IIF(S.SJ_MAX IS NULL OR :SJ > S.SJ_MAX, :SJ, S.SJ_MAX),
      S.SJ_HE = IIF(S.SJ_HE IS NULL, :SJ, S.SJ_HE + COALESCE(:SJ, 0)),
      S.SJ_SHU = S.SJ_SHU + IIF(:SJ IS NULL, 0, 1),
      S.SJJE = IIF(S.SJJE IS NULL, :SL * :SJ, S.SJJE + COALESCE(:SL * :SJ, 0)),
      S.LRJE = IIF(S.LRJE IS NULL, (:SJ - :JJ) * :SL, S.LRJE + COALESCE((:SJ - :JJ) * :SL, 0)),
      S.MC_MAX = IIF(S.MC_MAX IS NULL OR :MC > S.MC_MAX, :MC, S.MC_MAX),
      S.GG_MAX = IIF(S.GG_MAX IS NULL OR :GG > S.GG_MAX, :GG, S.GG_MAX),
      S.DW_MAX = IIF(S.DW_MAX IS NULL OR :DW > S.DW_MAX, :DW, S.DW_MAX)
    WHERE S.RIQI = :RIQI AND S.MLSN = :MLSN AND S.CHUKUDANLEIXING = :LX;
    IF (ROW_COUNT > 0) THEN
      LEAVE;
    BEGIN
      INSERT INTO G_KC_C2_RI_MX (RIQI, MLSN, CHUKUDANLEIXING, HANGSHU, SL, SJ_MIN, SJ_MAX, SJ_HE, SJ_SHU, SJJE,
        LRJE, MC_MAX, GG_MAX, DW_MAX)
        VALUES (:RIQI, :MLSN, :LX, 1, :SL, :SJ, :SJ, :SJ, IIF(:SJ IS NULL, 0, 1), :SL * :SJ, (:SJ - :JJ) * :SL,
          :MC, :GG, :DW);
      I = 2;
      WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO
        IF (I >= 2) THEN
          EXCEPTION;
    END
  END
END^

-- Works one day's row of one item and type out again from the lines of that day's documents.
CREATE OR ALTER PROCEDURE P_G_KC_C2_RI_MX (RIQI DATE, MLSN BIGINT, LX VARCHAR(50))
AS
BEGIN
  IF (RIQI IS NULL) THEN
    EXIT;
  DELETE FROM G_KC_C2_RI_MX S WHERE S.RIQI = :RIQI AND S.MLSN = :MLSN AND S.CHUKUDANLEIXING = :LX;
  -- the day's documents lead ("+ 0"), never every line of a busy item
  INSERT INTO G_KC_C2_RI_MX (RIQI, MLSN, CHUKUDANLEIXING, HANGSHU, SL, SJ_MIN, SJ_MAX, SJ_HE, SJ_SHU, SJJE, LRJE,
    MC_MAX, GG_MAX, DW_MAX)
    SELECT :RIQI, :MLSN, :LX, COUNT(*), SUM(B.SL), MIN(B.SJ), MAX(B.SJ), SUM(B.SJ), COUNT(B.SJ), SUM(B.SL * B.SJ),
      SUM((B.SJ - B.JJ) * B.SL), MAX(B.MC), MAX(B.GG), MAX(B.DW)
    FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO + 0
    WHERE A.HUAJIASHIJIAN >= :RIQI AND A.HUAJIASHIJIAN < DATEADD(1 DAY TO :RIQI)
      AND COALESCE(A.CHUKUDANLEIXING, '') = :LX AND COALESCE(B.MLSN + 0, -1) = :MLSN
    HAVING COUNT(*) > 0;
END^

CREATE OR ALTER TRIGGER G_KC_C2_RI_MX_C2 FOR G_KC_C2
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE D DATE;
DECLARE LX VARCHAR(50);
BEGIN
  IF (INSERTING) THEN
  BEGIN
    SELECT CAST(A.HUAJIASHIJIAN AS DATE), COALESCE(A.CHUKUDANLEIXING, '') FROM G_KC_C1 A
      WHERE A.CHUKUDANJUHAO = NEW.CHUKUDANJUHAO INTO :D, :LX;
    -- a line written before its document is added with the document
    IF (D IS NOT NULL) THEN
      EXECUTE PROCEDURE P_G_KC_C2_RI_MX_ADD(D, COALESCE(NEW.MLSN, -1), LX, NEW.SL, NEW.SJ, NEW.JJ, NEW.MC, NEW.GG,
        NEW.DW);
    EXIT;
  END
  IF (UPDATING AND OLD.CHUKUDANJUHAO IS NOT DISTINCT FROM NEW.CHUKUDANJUHAO
      AND OLD.MLSN IS NOT DISTINCT FROM NEW.MLSN AND OLD.SL IS NOT DISTINCT FROM NEW.SL
      AND OLD.SJ IS NOT DISTINCT FROM NEW.SJ AND OLD.JJ IS NOT DISTINCT FROM NEW.JJ
      AND OLD.MC IS NOT DISTINCT FROM NEW.MC AND OLD.GG IS NOT DISTINCT FROM NEW.GG
      AND OLD.DW IS NOT DISTINCT FROM NEW.DW) THEN
    EXIT;
  D = NULL;
  SELECT CAST(A.HUAJIASHIJIAN AS DATE), COALESCE(A.CHUKUDANLEIXING, '') FROM G_KC_C1 A
    WHERE A.CHUKUDANJUHAO = OLD.CHUKUDANJUHAO INTO :D, :LX;
  EXECUTE PROCEDURE P_G_KC_C2_RI_MX(D, COALESCE(OLD.MLSN, -1), LX);
  IF (UPDATING) THEN
  BEGIN
    D = NULL;
    SELECT CAST(A.HUAJIASHIJIAN AS DATE), COALESCE(A.CHUKUDANLEIXING, '') FROM G_KC_C1 A
      WHERE A.CHUKUDANJUHAO = NEW.CHUKUDANJUHAO INTO :D, :LX;
    EXECUTE PROCEDURE P_G_KC_C2_RI_MX(D, COALESCE(NEW.MLSN, -1), LX);
  END
END^

-- A document's lines count on its issue day under its type: as for the charge bills.
CREATE OR ALTER TRIGGER G_KC_C2_RI_MX_C1 FOR G_KC_C1
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE M BIGINT;
DECLARE SL INTEGER;
DECLARE SJ NUMERIC(18,4);
DECLARE JJ NUMERIC(18,4);
DECLARE MC VARCHAR(100);
DECLARE GG VARCHAR(50);
DECLARE DW VARCHAR(50);
BEGIN
  IF (INSERTING) THEN
  BEGIN
    FOR SELECT COALESCE(B.MLSN, -1), B.SL, B.SJ, B.JJ, B.MC, B.GG, B.DW FROM G_KC_C2 B
        WHERE B.CHUKUDANJUHAO = NEW.CHUKUDANJUHAO INTO :M, :SL, :SJ, :JJ, :MC, :GG, :DW
    DO
      EXECUTE PROCEDURE P_G_KC_C2_RI_MX_ADD(CAST(NEW.HUAJIASHIJIAN AS DATE), M, COALESCE(NEW.CHUKUDANLEIXING, ''), SL,
        SJ, JJ, MC, GG, DW);
    EXIT;
  END
  IF (UPDATING AND OLD.CHUKUDANJUHAO = NEW.CHUKUDANJUHAO
      AND CAST(OLD.HUAJIASHIJIAN AS DATE) IS NOT DISTINCT FROM CAST(NEW.HUAJIASHIJIAN AS DATE)
      AND OLD.CHUKUDANLEIXING IS NOT DISTINCT FROM NEW.CHUKUDANLEIXING) THEN
    EXIT;
  FOR SELECT DISTINCT COALESCE(B.MLSN, -1) FROM G_KC_C2 B WHERE B.CHUKUDANJUHAO = OLD.CHUKUDANJUHAO INTO :M
  DO
    EXECUTE PROCEDURE P_G_KC_C2_RI_MX(CAST(OLD.HUAJIASHIJIAN AS DATE), M, COALESCE(OLD.CHUKUDANLEIXING, ''));
  IF (UPDATING) THEN
    FOR SELECT DISTINCT COALESCE(B.MLSN, -1) FROM G_KC_C2 B WHERE B.CHUKUDANJUHAO = NEW.CHUKUDANJUHAO INTO :M
    DO
      EXECUTE PROCEDURE P_G_KC_C2_RI_MX(CAST(NEW.HUAJIASHIJIAN AS DATE), M, COALESCE(NEW.CHUKUDANLEIXING, ''));
END^

SET TERM ; ^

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
