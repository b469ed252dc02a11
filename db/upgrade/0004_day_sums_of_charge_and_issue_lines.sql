-- 收费明细和出库明细按日、按项目汇总保存,收费单据查询的汇总页和出库汇总统计一年也能很快算出;门诊登记日志按时间倒序列出也更快
-- The day sums of the charge and issue lines: kept from now on by the triggers of the create
-- scripts, worked out here once from the lines already written; and for the outpatient logs a
-- descending index of (time, number), so their register lists the newest first in index order.
CREATE TABLE G_AE23_RI_MX (
    RIQI                DATE NOT NULL,
    MLSN                BIGINT NOT NULL,
    KDCS                INTEGER NOT NULL,
    SL                  BIGINT,
    DJ_HE               NUMERIC(18,4),
    DJ_SHU              INTEGER NOT NULL,
    HJJE                NUMERIC(18,4),
    MC_MAX              VARCHAR(100),
    GG_MAX              VARCHAR(50),
    DW_MAX              VARCHAR(50),
    CONSTRAINT PK_G_AE23_RI_MX PRIMARY KEY (RIQI, MLSN)
);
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
INSERT INTO G_AE23_RI_MX (RIQI, MLSN, KDCS, SL, DJ_HE, DJ_SHU, HJJE, MC_MAX, GG_MAX, DW_MAX)
  SELECT X.RIQI, X.MLSN, COUNT(*), SUM(X.SL), SUM(X.DJ_K2), COUNT(X.DJ_K2), SUM(X.DJ_K2 * X.SL), MAX(X.MC),
    MAX(X.GG), MAX(X.DW)
  FROM (SELECT CAST(A.SHOUFEISHIJIAN AS DATE) AS RIQI, COALESCE(B.MLSN, -1) AS MLSN, B.SL, B.DJ_K2, B.MC, B.GG, B.DW
        FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO
        WHERE A.SHOUFEISHIJIAN IS NOT NULL) X
  GROUP BY X.RIQI, X.MLSN;
INSERT INTO G_KC_C2_RI_MX (RIQI, MLSN, CHUKUDANLEIXING, HANGSHU, SL, SJ_MIN, SJ_MAX, SJ_HE, SJ_SHU, SJJE, LRJE,
    MC_MAX, GG_MAX, DW_MAX)
  SELECT X.RIQI, X.MLSN, X.LX, COUNT(*), SUM(X.SL), MIN(X.SJ), MAX(X.SJ), SUM(X.SJ), COUNT(X.SJ), SUM(X.SL * X.SJ),
    SUM((X.SJ - X.JJ) * X.SL), MAX(X.MC), MAX(X.GG), MAX(X.DW)
  FROM (SELECT CAST(A.HUAJIASHIJIAN AS DATE) AS RIQI, COALESCE(B.MLSN, -1) AS MLSN,
          COALESCE(A.CHUKUDANLEIXING, '') AS LX, B.SL, B.SJ, B.JJ, B.MC, B.GG, B.DW
        FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO
        WHERE A.HUAJIASHIJIAN IS NOT NULL) X
  GROUP BY X.RIQI, X.MLSN, X.LX;
CREATE DESCENDING INDEX IX_G_MR_A1_MZSJ_SN_D ON G_MR_A1 (MENZHENSHIJIAN, MENZHENJILUSN);
