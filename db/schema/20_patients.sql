/*
  Patients: the master file and its satellites (portrait, health
  measurements, membership), membership types, families, attachments and
  follow-up appointments.
*/

-- Patient master file, one row per person. Texts are cut by the program
-- before they are stored, the widths below leave room for that.
-- Weight and height hold -1 when not measured.
CREATE TABLE G_JCXXB (
  AAC001                  BIGINT NOT NULL,
  AAC002                  VARCHAR(50),
  AAC003                  VARCHAR(100) NOT NULL,
  XB                      VARCHAR(10),
  CSRQ                    TIMESTAMP,
  LXDZ_TXDZ               VARCHAR(100),
  LXDZ_HJDZ               VARCHAR(100),
  LXDH                    VARCHAR(50),
  BM1                     VARCHAR(50),
  BM2                     VARCHAR(50),
  JSM                     VARCHAR(20),
  CARD_SBK                VARCHAR(100),
  CARD_HYK                VARCHAR(100),
  CARD_QT                 VARCHAR(100),
  PROFESSIONAL            VARCHAR(20),
  WORKPLACE               VARCHAR(100),
  CONTACTPERSON           VARCHAR(50),
  CONTACTPERSONRELATION   VARCHAR(20),
  CONTACTPERSONTEL        VARCHAR(50),
  ALLERGYDRUG             VARCHAR(200),
  PASTILLNESS             VARCHAR(200),
  MINZU                   VARCHAR(10),
  TIZHONG                 NUMERIC(12,4),
  SHENGAO                 NUMERIC(12,4),
  ABOXUEXING              VARCHAR(10),
  RHXUEXING               VARCHAR(10),
  JIANKANGWENTI           VARCHAR(1000),
  R_GUID                  VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME        TIMESTAMP NOT NULL,
  ZUIJINJIUZHENSHIJIAN    TIMESTAMP,
  CREATEDATE              TIMESTAMP,
  CREATEUSERSN            BIGINT,
  ISLOCKED                BOOLEAN DEFAULT FALSE NOT NULL,
  LOCKUSERSN              BIGINT DEFAULT -1,
  JIATINGSN               BIGINT DEFAULT -1,
  CONSTRAINT PK_G_JCXXB PRIMARY KEY (AAC001)
);
-- "recent patients" and patient searches
CREATE DESCENDING INDEX IX_G_JCXXB_ZJJZSJ ON G_JCXXB (ZUIJINJIUZHENSHIJIAN);
-- the patient lists are shown by name: (name, number) is the order a capped list is cut in
CREATE INDEX IX_G_JCXXB_AAC003 ON G_JCXXB (AAC003, AAC001);
CREATE INDEX IX_G_JCXXB_LXDH ON G_JCXXB (LXDH);
-- search codes starting with one or two letters, in name order (the key ends with the name and
-- the zero-padded number, so a walk of one prefix lists its patients as the lists show them)
CREATE INDEX IX_G_JCXXB_JSM1 ON G_JCXXB COMPUTED BY
  (UPPER(LEFT(JSM, 1)) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));
CREATE INDEX IX_G_JCXXB_JSM2 ON G_JCXXB COMPUTED BY
  (UPPER(LEFT(JSM, 2)) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));
CREATE INDEX IX_G_JCXXB_JSMU ON G_JCXXB COMPUTED BY (UPPER(JSM));
CREATE INDEX IX_G_JCXXB_AAC002 ON G_JCXXB (AAC002);
CREATE INDEX IX_G_JCXXB_JSM ON G_JCXXB (JSM);
CREATE INDEX IX_G_JCXXB_CARD_HYK ON G_JCXXB (CARD_HYK);
CREATE INDEX IX_G_JCXXB_BM1 ON G_JCXXB (BM1);
CREATE INDEX IX_G_JCXXB_JIATINGSN ON G_JCXXB (JIATINGSN);

-- Search terms of the patient master file: every suffix (cut to 16 characters) of the columns
-- the patient search looks into, so "contains t" becomes "some term starts with t" and runs
-- on the index instead of reading every patient row. ZD says which column a term comes from:
-- 1 AAC002, 2 AAC003, 3 CARD_SBK, 4 CARD_HYK, 5 BM1, 6 BM2, 7 UPPER(JSM), 8 LXDH. The whole
-- name and the whole search code are left out: their starts are searched on the patient's own
-- indexes below, in name order, because a surname or its letters match too many patients for
-- any list of candidates. Kept by the triggers below in the same transaction as every write of
-- G_JCXXB, whoever writes; a derived table, so it carries no row identity columns of its own.
-- AAC003 is the patient's name, the order every patient list is shown in, kept beside each term
-- (renames included) so that the terms of a short text can be read in that order.
CREATE TABLE G_JCXXB_JSC (
  JSC      VARCHAR(16) NOT NULL,
  AAC001   BIGINT NOT NULL,
  ZD       SMALLINT NOT NULL,
  AAC003   VARCHAR(100)
);
-- one index serves the search (prefix of JSC) and the trigger's removal of old terms
CREATE INDEX IX_G_JCXXB_JSC ON G_JCXXB_JSC (JSC, AAC001);
-- The terms of a text of one to four characters in list order: the term's first characters,
-- then the name and the zero-padded number, so one walk of "these characters" meets the
-- patients containing them by name, number, and stops after a page.
CREATE INDEX IX_G_JCXXB_JSC_L1 ON G_JCXXB_JSC COMPUTED BY
  (LEFT(JSC, 1) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));
CREATE INDEX IX_G_JCXXB_JSC_L2 ON G_JCXXB_JSC COMPUTED BY
  (LEFT(JSC, 2) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));
CREATE INDEX IX_G_JCXXB_JSC_L3 ON G_JCXXB_JSC COMPUTED BY
  (LEFT(JSC, 3) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));
CREATE INDEX IX_G_JCXXB_JSC_L4 ON G_JCXXB_JSC COMPUTED BY
  (LEFT(JSC, 4) || ASCII_CHAR(1) || AAC003 || ASCII_CHAR(1) || LPAD(AAC001, 19, '0'));

SET TERM ^ ;

-- Replaces the terms of one column of one patient: removes those of the old value, adds those
-- of the new. Suffixes starting with a blank are left out (a search text is trimmed), and so
-- is the whole value of the name and of the search code.
CREATE OR ALTER PROCEDURE P_G_JCXXB_JSC (AAC001 BIGINT, ZD SMALLINT, OLDV VARCHAR(100), NEWV VARCHAR(100))
AS
DECLARE I INTEGER;
DECLARE N INTEGER;
DECLARE T VARCHAR(16);
DECLARE NAME VARCHAR(100);
BEGIN
  IF (OLDV IS NOT DISTINCT FROM NEWV) THEN
    EXIT;
  IF (NEWV IS NOT NULL) THEN
    NAME = (SELECT AAC003 FROM G_JCXXB WHERE AAC001 = :AAC001);
  IF (OLDV IS NOT NULL) THEN
  BEGIN
    I = IIF(ZD IN (2, 7), 2, 1);
    N = CHAR_LENGTH(OLDV);
    WHILE (I <= N) DO
    BEGIN
      T = SUBSTRING(OLDV FROM I FOR 16);
      IF (LEFT(T, 1) <> ' ') THEN
        DELETE FROM G_JCXXB_JSC WHERE JSC = :T AND AAC001 = :AAC001 AND ZD = :ZD;
      I = I + 1;
    END
  END
  IF (NEWV IS NOT NULL) THEN
  BEGIN
    I = IIF(ZD IN (2, 7), 2, 1);
    N = CHAR_LENGTH(NEWV);
    WHILE (I <= N) DO
    BEGIN
      T = SUBSTRING(NEWV FROM I FOR 16);
      IF (LEFT(T, 1) <> ' ') THEN
        INSERT INTO G_JCXXB_JSC (JSC, AAC001, ZD, AAC003) VALUES (:T, :AAC001, :ZD, :NAME);
      I = I + 1;
    END
  END
END^

-- Terms of one column of a patient written as (old value, new value) under (old number, new
-- number); NULL numbers stand for a row that did not exist before or does not exist after.
CREATE OR ALTER PROCEDURE P_G_JCXXB_JSC_ZD (OLDID BIGINT, NEWID BIGINT, ZD SMALLINT, OLDV VARCHAR(100),
  NEWV VARCHAR(100))
AS
BEGIN
  IF (OLDID IS NOT DISTINCT FROM NEWID) THEN
    EXECUTE PROCEDURE P_G_JCXXB_JSC(NEWID, ZD, OLDV, NEWV);
  ELSE
  BEGIN
    IF (OLDID IS NOT NULL) THEN
      EXECUTE PROCEDURE P_G_JCXXB_JSC(OLDID, ZD, OLDV, NULL);
    IF (NEWID IS NOT NULL) THEN
      EXECUTE PROCEDURE P_G_JCXXB_JSC(NEWID, ZD, NULL, NEWV);
  END
END^

-- Writes the patient's new name beside the terms of one column value.
CREATE OR ALTER PROCEDURE P_G_JCXXB_JSC_NAME (AAC001 BIGINT, ZD SMALLINT, V VARCHAR(100), NAME VARCHAR(100))
AS
DECLARE I INTEGER;
DECLARE N INTEGER;
DECLARE T VARCHAR(16);
BEGIN
  IF (V IS NULL) THEN
    EXIT;
  I = IIF(ZD IN (2, 7), 2, 1);
  N = CHAR_LENGTH(V);
  WHILE (I <= N) DO
  BEGIN
    T = SUBSTRING(V FROM I FOR 16);
    IF (LEFT(T, 1) <> ' ') THEN
      UPDATE G_JCXXB_JSC SET AAC003 = :NAME WHERE JSC = :T AND AAC001 = :AAC001 AND ZD = :ZD;
    I = I + 1;
  END
END^

CREATE OR ALTER TRIGGER G_JCXXB_JSC_AIUD FOR G_JCXXB
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE O BIGINT;
DECLARE N BIGINT;
BEGIN
  O = IIF(INSERTING, NULL, OLD.AAC001);
  N = IIF(DELETING, NULL, NEW.AAC001);
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 1, IIF(INSERTING, NULL, OLD.AAC002), IIF(DELETING, NULL, NEW.AAC002));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 2, IIF(INSERTING, NULL, OLD.AAC003), IIF(DELETING, NULL, NEW.AAC003));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 3, IIF(INSERTING, NULL, OLD.CARD_SBK), IIF(DELETING, NULL, NEW.CARD_SBK));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 4, IIF(INSERTING, NULL, OLD.CARD_HYK), IIF(DELETING, NULL, NEW.CARD_HYK));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 5, IIF(INSERTING, NULL, OLD.BM1), IIF(DELETING, NULL, NEW.BM1));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 6, IIF(INSERTING, NULL, OLD.BM2), IIF(DELETING, NULL, NEW.BM2));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 7, IIF(INSERTING, NULL, UPPER(OLD.JSM)), IIF(DELETING, NULL, UPPER(NEW.JSM)));
  EXECUTE PROCEDURE P_G_JCXXB_JSC_ZD(O, N, 8, IIF(INSERTING, NULL, OLD.LXDH), IIF(DELETING, NULL, NEW.LXDH));
  -- a rename: the terms written above carry the new name already, the others get it here
  IF (UPDATING AND OLD.AAC003 IS DISTINCT FROM NEW.AAC003) THEN
  BEGIN
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 1, NEW.AAC002, NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 3, NEW.CARD_SBK, NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 4, NEW.CARD_HYK, NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 5, NEW.BM1, NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 6, NEW.BM2, NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 7, UPPER(NEW.JSM), NEW.AAC003);
    EXECUTE PROCEDURE P_G_JCXXB_JSC_NAME(N, 8, NEW.LXDH, NEW.AAC003);
  END
END^

SET TERM ; ^

-- Patient portrait, one row per patient, created with the patient.
CREATE TABLE G_JCXXB_A1 (
  AAC001             BIGINT NOT NULL,
  TOUXIANG           BLOB,
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_JCXXB_A1 PRIMARY KEY (AAC001)
);

-- Health measurements, results kept with four decimal places.
CREATE TABLE G_JCXXB_A2 (
  MINGXIJILUSN       BIGINT NOT NULL,
  BINGRENSN          BIGINT NOT NULL,
  JIANCESHIJIAN      TIMESTAMP,
  JIANCEXIANGMU      VARCHAR(50),
  JIEGUO1            NUMERIC(18,4),
  JIEGUO2            NUMERIC(18,4),
  JIANCEBEIZHU       VARCHAR(200),
  CAOZUOYUANSN       BIGINT,
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_JCXXB_A2 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_JCXXB_A2_BR ON G_JCXXB_A2 (BINGRENSN, JIANCEXIANGMU);

-- Membership, at most one row per patient.
CREATE TABLE G_JCXXB_A3 (
  R_GUID                        VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME              TIMESTAMP NOT NULL,
  AAC001                        BIGINT NOT NULL,
  DENGJISHIJIAN                 TIMESTAMP,
  DENGJIRENSN                   BIGINT,
  HUIYUANZHUANGTAI              BOOLEAN DEFAULT FALSE NOT NULL,
  HUIYUANLEIXINGHAO             VARCHAR(10),
  DANGQIANJIFEN                 BIGINT DEFAULT 0,
  DANGQIANJIFENKAISHISHIJIAN    TIMESTAMP,
  BEIZHUXINXI                   VARCHAR(200),
  SHANGCILEIJIJIFEN             BIGINT DEFAULT 0,
  CONSTRAINT PK_G_JCXXB_A3 PRIMARY KEY (AAC001)
);

-- Membership types. SHOUFEIBILI is the percentage of the normal price paid.
CREATE TABLE G_JCXXB_A3C1 (
  HUIYUANLEIXINGHAO         VARCHAR(10) NOT NULL,
  HUIYUANLEIXINGMINGCHENG   VARCHAR(50),
  SHOUFEIBILI               NUMERIC(9,3) DEFAULT 100,
  SHIYONGBIAOZHI            BOOLEAN DEFAULT FALSE NOT NULL,
  R_GUID                    VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME          TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_JCXXB_A3C1 PRIMARY KEY (HUIYUANLEIXINGHAO)
);

-- Families. A family number typed by the user is unique when not blank.
CREATE TABLE G_JT_A1 (
  JIATINGSN          BIGINT NOT NULL,
  JIATINGBIANHAO     VARCHAR(50),
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_JT_A1 PRIMARY KEY (JIATINGSN)
);
CREATE UNIQUE INDEX UX_G_JT_A1_JTBH ON G_JT_A1 COMPUTED BY (NULLIF(JIATINGBIANHAO, ''));

-- Family members. A patient belongs to at most one family.
CREATE TABLE G_JT_A2 (
  JIATINGSN          BIGINT NOT NULL,
  BINGRENSN          BIGINT NOT NULL,
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_JT_A2 PRIMARY KEY (BINGRENSN)
);
CREATE INDEX IX_G_JT_A2_JTSN ON G_JT_A2 (JIATINGSN);

-- Attachments (pictures) kept with a patient.
CREATE TABLE G_FJ_A1 (
  LIUSHUISN            BIGINT NOT NULL,
  USERSN               BIGINT,
  DAORUSHIJIAN         TIMESTAMP,
  BINGRENSN            BIGINT NOT NULL,
  GUANLIANLEIXING      VARCHAR(20),
  ZHAIYAO              VARCHAR(500),
  GUANLIANDANJUHAO     BIGINT DEFAULT -1,
  FUJIANNEIRONG        BLOB,
  YUANSHIWENJIANMING   VARCHAR(500),
  BYTESIZE             BIGINT,
  R_GUID               VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME     TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_FJ_A1 PRIMARY KEY (LIUSHUISN)
);
CREATE INDEX IX_G_FJ_A1_BR ON G_FJ_A1 (BINGRENSN);

-- Follow-up appointments booked and not yet carried out.
-- The reason column keeps its historical spelling SIUFANGYUANYIN.
CREATE TABLE G_SF_A1 (
  SUIFANGJILUHAO       BIGINT NOT NULL,
  BINGRENSN            BIGINT NOT NULL,
  R_GUID               VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME     TIMESTAMP NOT NULL,
  ZHIZUOSHIJIAN        TIMESTAMP,
  YUYUERIQI            DATE,
  SUIFANGFANGSHI_K1    VARCHAR(50),
  SIUFANGYUANYIN       VARCHAR(500),
  YUYUEBEIZHU          VARCHAR(500),
  USERSN_K1            BIGINT,
  CONSTRAINT PK_G_SF_A1 PRIMARY KEY (SUIFANGJILUHAO)
);
CREATE INDEX IX_G_SF_A1_YYRQ ON G_SF_A1 (YUYUERIQI);
CREATE INDEX IX_G_SF_A1_BR ON G_SF_A1 (BINGRENSN);

-- Follow-ups carried out: the booking columns plus the outcome.
CREATE TABLE G_SF_A2 (
  SUIFANGJILUHAO       BIGINT NOT NULL,
  BINGRENSN            BIGINT NOT NULL,
  R_GUID               VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME     TIMESTAMP NOT NULL,
  ZHIZUOSHIJIAN        TIMESTAMP,
  YUYUERIQI            DATE,
  SUIFANGFANGSHI_K1    VARCHAR(50),
  SIUFANGYUANYIN       VARCHAR(500),
  YUYUEBEIZHU          VARCHAR(500),
  USERSN_K1            BIGINT,
  SUIFANGRIQI          DATE,
  SUIFANGCHULIJIEGUO   VARCHAR(2000),
  SUIFANGZHESN         BIGINT,
  SUIFANGFANGSHI_K2    VARCHAR(50),
  USERSN_K2            BIGINT,
  CONSTRAINT PK_G_SF_A2 PRIMARY KEY (SUIFANGJILUHAO)
);
CREATE DESCENDING INDEX IX_G_SF_A2_SFRQ ON G_SF_A2 (SUIFANGRIQI);
CREATE INDEX IX_G_SF_A2_BR ON G_SF_A2 (BINGRENSN);
