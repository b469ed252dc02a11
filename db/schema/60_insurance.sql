/*
  Medical insurance: the call log of the interface and the local record of
  outpatient settlements. Columns that mirror the platform's message
  fields carry the field name in upper case.
*/

-- One row per call of the insurance platform: request and answer texts.
CREATE TABLE G_BA01_JIEKOUDIAOYONGRIZHI (
  MINGXIJILUSN       BIGINT NOT NULL,
  DIAOYONGSHIJIAN    TIMESTAMP,
  INFNO              VARCHAR(20),
  MSGID              VARCHAR(100),
  RUCAN              BLOB SUB_TYPE TEXT,
  CHUCAN             BLOB SUB_TYPE TEXT,
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_BA01_JIEKOUDIAOYONGRIZHI PRIMARY KEY (MINGXIJILUSN)
);
CREATE DESCENDING INDEX IX_G_BA01_JKDYRZ_SJ ON G_BA01_JIEKOUDIAOYONGRIZHI (DIAOYONGSHIJIAN);

-- The platform's dictionaries (transaction 1901): one row per code of a type.
-- F_TYPE is stored in upper case; windows show F_LABEL in place of the code.
CREATE TABLE G_BA01_B1901 (
  MINGXIJILUSN       BIGINT NOT NULL,
  F_TYPE             VARCHAR(50),
  F_LABEL            VARCHAR(300),
  F_VALUE            VARCHAR(50),
  F_PARENT_VALUE     VARCHAR(50),
  F_SORT             INTEGER,
  F_VALI_FLAG        VARCHAR(50),
  F_CREATE_USER      VARCHAR(50),
  F_CREATE_DATE      DATE,
  F_VERSION          INTEGER,
  TEMP_FLAG          INTEGER,
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_BA01_B1901 PRIMARY KEY (MINGXIJILUSN)
);
CREATE INDEX IX_G_BA01_B1901_TYPE ON G_BA01_B1901 (F_TYPE, F_VALUE);

-- Medical types the clinic may settle (kept by the interface setup dialog).
CREATE TABLE G_BA02_USED_MED_TYPE (
  F_VALUE            VARCHAR(50) NOT NULL,
  F_LABEL            VARCHAR(200),
  R_GUID             VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME   TIMESTAMP NOT NULL,
  CONSTRAINT PK_G_BA02_USED_MED_TYPE PRIMARY KEY (F_VALUE)
);

-- Outpatient settlements of charge bills, one row per settlement.
CREATE TABLE G_BA02_A2207A (
  SHOUFEIDANJUHAO                 BIGINT NOT NULL,
  JIESUANZHESN                    BIGINT,
  SHIFOUCHEXIAO                   BOOLEAN DEFAULT FALSE NOT NULL,
  CHEXIAOSHIJIAN                  TIMESTAMP,
  SHIFOUQINGSUAN                  BOOLEAN DEFAULT FALSE NOT NULL,
  QINGSUANZHESN                   BIGINT,
  QINGSUANSHIJIAN                 TIMESTAMP,
  QINGSUANJIJINKOUKUAN            NUMERIC(18,2) DEFAULT 0,
  R_GUID                          VARCHAR(50) NOT NULL,
  R_LASTMODIFYTIME                TIMESTAMP NOT NULL,
  BINGRENSN                       BIGINT,
  XM                              VARCHAR(100),
  XB                              VARCHAR(10),
  DISE_CODG                       VARCHAR(50),
  DISE_NAME                       VARCHAR(200),
  IPT_OTP_NO                      VARCHAR(50),
  PSN_NO                          VARCHAR(50),
  PSN_NAME                        VARCHAR(100),
  PSN_CERT_TYPE                   VARCHAR(20),
  CERTNO                          VARCHAR(50),
  GEND                            VARCHAR(10),
  NATY                            VARCHAR(10),
  BRDY                            DATE,
  PSN_TYPE                        VARCHAR(20),
  CVLSERV_FLAG                    VARCHAR(10),
  MDTRT_CERT_TYPE                 VARCHAR(10),
  MDTRT_CERT_NO                   VARCHAR(100),
  MED_TYPE                        VARCHAR(20),
  PSN_SETLWAY                     VARCHAR(10),
  MDTRT_ID                        VARCHAR(50),
  CHRG_BCHNO                      VARCHAR(50),
  INSUTYPE                        VARCHAR(20),
  ACCT_USED_FLAG                  VARCHAR(10),
  SETL_TIME                       TIMESTAMP,
  SETL_ID                         VARCHAR(50) NOT NULL,
  MEDFEE_SUMAMT                   NUMERIC(18,2),
  FULAMT_OWNPAY_AMT               NUMERIC(18,2),
  OVERLMT_SELFPAY                 NUMERIC(18,2),
  PRESELFPAY_AMT                  NUMERIC(18,2),
  INSCP_SCP_AMT                   NUMERIC(18,2),
  ACT_PAY_DEDC                    NUMERIC(18,2),
  FUND_PAY_SUMAMT                 NUMERIC(18,2),
  PSN_PART_AMT                    NUMERIC(18,2),
  ACCT_PAY                        NUMERIC(18,2),
  PSN_CASH_PAY                    NUMERIC(18,2),
  HOSP_PART_AMT                   NUMERIC(18,2),
  BALC                            NUMERIC(18,2),
  ACCT_MULAID_PAY                 NUMERIC(18,2),
  MEDINS_SETL_ID                  VARCHAR(50),
  CLR_OPTINS                      VARCHAR(20),
  CLR_WAY                         VARCHAR(20),
  CLR_TYPE                        VARCHAR(20),
  HIFDM_PAY                       NUMERIC(18,2),
  EXP_CONTENT                     BLOB SUB_TYPE TEXT,
  INSUPLC_ADMDVS                  VARCHAR(20),
  MSGID                           VARCHAR(100),
  CHONGZHENG_SHIFOUCHONGZHENG     BOOLEAN DEFAULT FALSE NOT NULL,
  CHONGZHENG_CHONGZHENGSHIJIAN    TIMESTAMP,
  CHONGZHENG_CHONGZHENGZHESN      BIGINT,
  EMP_NAME                        VARCHAR(200),
  CHEXIAO_SETL_ID                 VARCHAR(50),
  HIFP_PAY                        NUMERIC(18,2),
  POOL_PROP_SELFPAY               NUMERIC(18,4),
  CVLSERV_PAY                     NUMERIC(18,2),
  HIFES_PAY                       NUMERIC(18,2),
  HIFMI_PAY                       NUMERIC(18,2),
  HIFOB_PAY                       NUMERIC(18,2),
  MAF_PAY                         NUMERIC(18,2),
  OTH_PAY                         NUMERIC(18,2),
  CONSTRAINT PK_G_BA02_A2207A PRIMARY KEY (SETL_ID)
);
CREATE INDEX IX_G_BA02_A2207A_SFDJH ON G_BA02_A2207A (SHOUFEIDANJUHAO);
CREATE DESCENDING INDEX IX_G_BA02_A2207A_SETLTIME ON G_BA02_A2207A (SETL_TIME);
CREATE INDEX IX_G_BA02_A2207A_CXSETLID ON G_BA02_A2207A (CHEXIAO_SETL_ID);
