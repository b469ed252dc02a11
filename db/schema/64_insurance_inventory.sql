/*
  Inventory reports to the insurance platform: one log per transaction
  (3501 stock, 3502 stock change, 3503 purchase, 3504 purchase return,
  3505 sale) holding exactly what was sent, and the outbox that makes a
  report settle-able when its local record could not be written.

  The reported flag and batch number of the stock rows live on the stock
  tables themselves (G_3MMX, G_KC_R2, G_KC_R2_A2, G_KC_C2, G_KC_C2T2).
  Batch numbers come from SEQ_G_YBJK_KUCUN_BCHNO. Log rows are never
  deleted: a withdrawal marks them (SHIFOUCHEHUI, CHEHUISHIJIAN,
  CHEHUIZHESN, MSGID_2).
*/

-- Stock reports: initial stock of an item (SHIFOUCHUSHIKUCUN, count document
-- and line -1) and lines of a stock count.
CREATE TABLE G_BA01_K3501 (
  MINGXIJILUSN          BIGINT NOT NULL,
  SHANGCHUANSHIJIAN     TIMESTAMP,
  SHANGCHUANZHESN       BIGINT,
  MLSN                  BIGINT,
  MED_LIST_CODG         VARCHAR(50),
  FIXMEDINS_HILIST_NAME VARCHAR(200),
  FIXMEDINS_BCHNO       VARCHAR(50),
  MEMO                  VARCHAR(500),
  SHIFOUCHEHUI          BOOLEAN DEFAULT FALSE NOT NULL,
  MSGID_1               VARCHAR(100),
  CHEHUISHIJIAN         TIMESTAMP,
  CHEHUIZHESN           BIGINT,
  MSGID_2               VARCHAR(100),
  INVDATE               TIMESTAMP,
  INV_CNT               NUMERIC(18,4),
  MANU_LOTNUM           VARCHAR(100),
  MANU_DATE             DATE,
  EXPY_END              DATE,
  SHIFOUCHUSHIKUCUN     BOOLEAN DEFAULT FALSE NOT NULL,
  PANDIAN_DANJUHAO      BIGINT DEFAULT -1,
  PANDIAN_MINGXIJILUSN  BIGINT DEFAULT -1,
  R_GUID                VARCHAR(50),
  R_LASTMODIFYTIME      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K3501 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K3501_MLSN ON G_BA01_K3501 (MLSN);
CREATE INDEX IX_G_BA01_K3501_PDMX ON G_BA01_K3501 (PANDIAN_MINGXIJILUSN);
CREATE DESCENDING INDEX IX_G_BA01_K3501_SCSJ ON G_BA01_K3501 (SHANGCHUANSHIJIAN);
CREATE INDEX IX_G_BA01_K3501_BCHNO ON G_BA01_K3501 (FIXMEDINS_BCHNO);

-- Stock changes, alone or as the companion of a primary report
-- (SHIFOUGUANLIANDAN). A companion names its primary twice: by the primary's
-- batch number (GUANLIANDAN_BCHNO) and, exactly, by the primary's transaction
-- and log row (GUANLIANDAN_INFNO '3501', '3503', '3504' or '3505' and
-- GUANLIANDAN_RIZHISN, the MINGXIJILUSN of that G_BA01_K350x row). A
-- supplier return shares its purchase's batch number, so its companion is
-- found only through GUANLIANDAN_INFNO '3504' and the return's own log row.
CREATE TABLE G_BA01_K3502 (
  MINGXIJILUSN            BIGINT NOT NULL,
  SHANGCHUANSHIJIAN       TIMESTAMP,
  SHANGCHUANZHESN         BIGINT,
  MLSN                    BIGINT,
  MED_LIST_CODG           VARCHAR(50),
  FIXMEDINS_HILIST_NAME   VARCHAR(200),
  FIXMEDINS_BCHNO         VARCHAR(50),
  MEMO                    VARCHAR(500),
  SHIFOUCHEHUI            BOOLEAN DEFAULT FALSE NOT NULL,
  MSGID_1                 VARCHAR(100),
  CHEHUISHIJIAN           TIMESTAMP,
  CHEHUIZHESN             BIGINT,
  MSGID_2                 VARCHAR(100),
  RUKU_CHUKU_SHIFOURUKU   BOOLEAN,
  RUKU_CHUKU_DANJUHAO     BIGINT,
  RUKU_CHUKU_MINGXIJILUSN BIGINT,
  RUKU_CHUKU_LEIXING      VARCHAR(50),
  INV_CHG_TYPE            VARCHAR(50),
  PRIC                    NUMERIC(18,4),
  CNT                     NUMERIC(18,4),
  RX_FLAG                 VARCHAR(10),
  INV_CHG_TIME            TIMESTAMP,
  SHIFOUCHUSHIKUCUN       BOOLEAN DEFAULT FALSE NOT NULL,
  SHIFOUGUANLIANDAN       BOOLEAN DEFAULT FALSE NOT NULL,
  GUANLIANDAN_BCHNO       VARCHAR(50) DEFAULT '',
  GUANLIANDAN_INFNO       VARCHAR(10),
  GUANLIANDAN_RIZHISN     BIGINT,
  R_GUID                  VARCHAR(50),
  R_LASTMODIFYTIME        TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K3502 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K3502_GLBCHNO ON G_BA01_K3502 (GUANLIANDAN_BCHNO);
CREATE INDEX IX_G_BA01_K3502_GLRZ ON G_BA01_K3502 (GUANLIANDAN_INFNO, GUANLIANDAN_RIZHISN);
CREATE INDEX IX_G_BA01_K3502_RCMX ON G_BA01_K3502 (RUKU_CHUKU_MINGXIJILUSN);
CREATE INDEX IX_G_BA01_K3502_MLSN ON G_BA01_K3502 (MLSN);
CREATE DESCENDING INDEX IX_G_BA01_K3502_SCSJ ON G_BA01_K3502 (SHANGCHUANSHIJIAN);
CREATE INDEX IX_G_BA01_K3502_BCHNO ON G_BA01_K3502 (FIXMEDINS_BCHNO);

-- Purchases (ordinary receipts and supplier gifts).
CREATE TABLE G_BA01_K3503 (
  MINGXIJILUSN          BIGINT NOT NULL,
  SHANGCHUANSHIJIAN     TIMESTAMP,
  SHANGCHUANZHESN       BIGINT,
  MLSN                  BIGINT,
  MED_LIST_CODG         VARCHAR(50),
  FIXMEDINS_HILIST_NAME VARCHAR(200),
  FIXMEDINS_BCHNO       VARCHAR(50),
  MEMO                  VARCHAR(500),
  SHIFOUCHEHUI          BOOLEAN DEFAULT FALSE NOT NULL,
  MSGID_1               VARCHAR(100),
  CHEHUISHIJIAN         TIMESTAMP,
  CHEHUIZHESN           BIGINT,
  MSGID_2               VARCHAR(100),
  RUKU_DANJUHAO         BIGINT,
  RUKU_MINGXIJILUSN     BIGINT,
  SPLER_NAME            VARCHAR(200),
  MANU_LOTNUM           VARCHAR(100),
  PRODENTP_NAME         VARCHAR(200),
  APRVNO                VARCHAR(100),
  MANU_DATE             DATE,
  EXPY_END              DATE,
  FINL_TRNS_PRIC        NUMERIC(18,4),
  PURC_RETN_CNT         NUMERIC(18,4),
  RX_FLAG               VARCHAR(10),
  PURC_RETN_STOIN_TIME  TIMESTAMP,
  PROD_GEAY_FLAG        VARCHAR(10),
  R_GUID                VARCHAR(50),
  R_LASTMODIFYTIME      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K3503 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K3503_RKMX ON G_BA01_K3503 (RUKU_MINGXIJILUSN);
CREATE INDEX IX_G_BA01_K3503_BCHNO ON G_BA01_K3503 (FIXMEDINS_BCHNO);
CREATE DESCENDING INDEX IX_G_BA01_K3503_SCSJ ON G_BA01_K3503 (SHANGCHUANSHIJIAN);

-- Purchase returns to the supplier: reported under the batch number of the
-- purchase returned; PURC_RETN_CNT negative.
CREATE TABLE G_BA01_K3504 (
  MINGXIJILUSN          BIGINT NOT NULL,
  SHANGCHUANSHIJIAN     TIMESTAMP,
  SHANGCHUANZHESN       BIGINT,
  MLSN                  BIGINT,
  MED_LIST_CODG         VARCHAR(50),
  FIXMEDINS_HILIST_NAME VARCHAR(200),
  FIXMEDINS_BCHNO       VARCHAR(50),
  MEMO                  VARCHAR(500),
  SHIFOUCHEHUI          BOOLEAN DEFAULT FALSE NOT NULL,
  MSGID_1               VARCHAR(100),
  CHEHUISHIJIAN         TIMESTAMP,
  CHEHUIZHESN           BIGINT,
  MSGID_2               VARCHAR(100),
  CHUKU_DANJUHAO        BIGINT,
  CHUKU_MINGXIJILUSN    BIGINT,
  SPLER_NAME            VARCHAR(200),
  MANU_DATE             DATE,
  EXPY_END              DATE,
  FINL_TRNS_PRIC        NUMERIC(18,4),
  PURC_RETN_CNT         NUMERIC(18,4),
  RX_FLAG               VARCHAR(10),
  PURC_RETN_STOIN_TIME  TIMESTAMP,
  MEDINS_PROD_PURC_NO   VARCHAR(100),
  R_GUID                VARCHAR(50),
  R_LASTMODIFYTIME      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K3504 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K3504_CKMX ON G_BA01_K3504 (CHUKU_MINGXIJILUSN);
CREATE INDEX IX_G_BA01_K3504_BCHNO ON G_BA01_K3504 (FIXMEDINS_BCHNO);
CREATE DESCENDING INDEX IX_G_BA01_K3504_SCSJ ON G_BA01_K3504 (SHANGCHUANSHIJIAN);

-- Sales.
CREATE TABLE G_BA01_K3505 (
  MINGXIJILUSN          BIGINT NOT NULL,
  SHANGCHUANSHIJIAN     TIMESTAMP,
  SHANGCHUANZHESN       BIGINT,
  MLSN                  BIGINT,
  MED_LIST_CODG         VARCHAR(50),
  FIXMEDINS_HILIST_NAME VARCHAR(200),
  FIXMEDINS_BCHNO       VARCHAR(50),
  MEMO                  VARCHAR(500),
  SHIFOUCHEHUI          BOOLEAN DEFAULT FALSE NOT NULL,
  MSGID_1               VARCHAR(100),
  CHEHUISHIJIAN         TIMESTAMP,
  CHEHUIZHESN           BIGINT,
  MSGID_2               VARCHAR(100),
  CHUKUDANJUHAO         BIGINT,
  CHUKU_MINGXIJILUSN    BIGINT,
  PRSC_DR_CERT_TYPE     VARCHAR(50),
  PRSC_DR_CERTNO        VARCHAR(50),
  PRSC_DR_NAME          VARCHAR(100),
  PHAR_CERT_TYPE        VARCHAR(50),
  PHAR_CERTNO           VARCHAR(50),
  PHAR_NAME             VARCHAR(100),
  PHAR_PRAC_CERT_NO     VARCHAR(50),
  HI_FEESETL_TYPE       VARCHAR(50),
  SETL_ID               VARCHAR(50),
  MDTRT_SN              VARCHAR(50),
  PSN_NO                VARCHAR(50),
  PSN_CERT_TYPE         VARCHAR(50),
  CERTNO                VARCHAR(50),
  PSN_NAME              VARCHAR(100),
  MANU_LOTNUM           VARCHAR(100),
  MANU_DATE             DATE,
  EXPY_END              DATE,
  RX_FLAG               VARCHAR(10),
  TRDN_FLAG             VARCHAR(10),
  FINL_TRNS_PRIC        NUMERIC(18,4),
  RXNO                  VARCHAR(50),
  RX_CIRC_FLAG          VARCHAR(10),
  RTAL_DOCNO            VARCHAR(50),
  STOOUT_NO             VARCHAR(50),
  BCHNO                 VARCHAR(50),
  DRUG_PROD_BARC        VARCHAR(100),
  SHELF_POSI            VARCHAR(100),
  SEL_RETN_CNT          NUMERIC(18,4),
  SEL_RETN_TIME         TIMESTAMP,
  MDTRT_SETL_TYPE       VARCHAR(10),
  R_GUID                VARCHAR(50),
  R_LASTMODIFYTIME      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K3505 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K3505_CKMX ON G_BA01_K3505 (CHUKU_MINGXIJILUSN);
CREATE INDEX IX_G_BA01_K3505_BCHNO ON G_BA01_K3505 (FIXMEDINS_BCHNO);
CREATE DESCENDING INDEX IX_G_BA01_K3505_SCSJ ON G_BA01_K3505 (SHANGCHUANSHIJIAN);

-- The outbox: one row per inventory report, written and committed before the
-- message goes out (the write also claims the stock row under its lock), so
-- that a report whose answer was lost or whose local record failed is known
-- to the next run, which settles it before the stock row is reported again.
--   ZHUANGTAI  'P' sent or being sent, the platform's answer not known
--              'A' accepted, the local record not yet written: the next run
--                  writes it from JILUNEIRONG
--              'D' accepted and recorded
--              'R' refused by the platform
--              'W' taken back by an accepted 3507 of its batch
--              'X' unknown answer, then a refused 3507: the platform holds
--                  nothing under the batch
--   YUAN_BIAO / YUAN_SN  the stock row reported: 'G_3MMX' item (initial
--              stock), 'G_KC_R2' receipt line, 'G_KC_C2' issue line,
--              'G_KC_P2' count line.
--   GONGZUOZHAN  the workstation that sent it: only that workstation settles
--              a fresh row; another one waits until the gateway's time-out
--              has certainly passed.
--   JILUNEIRONG  the log row and stock flag the report is recorded with.
CREATE TABLE G_BA01_K35_FASONG (
  MINGXIJILUSN          BIGINT NOT NULL,
  INFNO                 VARCHAR(10) NOT NULL,
  MSGID                 VARCHAR(100),
  FIXMEDINS_BCHNO       VARCHAR(50),
  INV_DATA_TYPE         VARCHAR(10),
  YUAN_BIAO             VARCHAR(20) NOT NULL,
  YUAN_SN               BIGINT NOT NULL,
  SHIFOUGUANLIANDAN     BOOLEAN DEFAULT FALSE NOT NULL,
  MLSN                  BIGINT,
  FIXMEDINS_HILIST_NAME VARCHAR(200),
  ZHUANGTAI             CHAR(1) DEFAULT 'P' NOT NULL,
  GONGZUOZHAN           VARCHAR(100),
  FASONGSHIJIAN         TIMESTAMP,
  CAOZUOYUANSN          BIGINT,
  JIESUANSHIJIAN        TIMESTAMP,
  JIESUAN_MSGID         VARCHAR(100),
  JILUNEIRONG           BLOB SUB_TYPE TEXT,
  R_GUID                VARCHAR(50),
  R_LASTMODIFYTIME      TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  CONSTRAINT PK_G_BA01_K35_FASONG PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_K35FS_YUAN ON G_BA01_K35_FASONG (YUAN_BIAO, YUAN_SN, ZHUANGTAI);
CREATE INDEX IX_G_BA01_K35FS_ZT ON G_BA01_K35_FASONG (ZHUANGTAI);
