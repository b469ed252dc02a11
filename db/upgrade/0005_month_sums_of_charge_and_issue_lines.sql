-- 收费明细和出库明细的日汇总另按月汇总保存,跨月的收费汇总、出库汇总统计、药材综合查询和收支汇总读整月的汇总
-- The month sums beside the day sums of revision 4, worked out here once from the day rows
-- already kept, and the purchase value of the issue lines (JJJE) kept with their day sums,
-- worked out once from the lines; from now on the triggers of the create scripts keep them.
CREATE TABLE G_AE23_YUE_MX (
    YUE                 DATE NOT NULL,
    MLSN                BIGINT NOT NULL,
    KDCS                INTEGER NOT NULL,
    SL                  BIGINT,
    DJ_HE               NUMERIC(18,4),
    DJ_SHU              INTEGER NOT NULL,
    HJJE                NUMERIC(18,4),
    MC_MAX              VARCHAR(100),
    GG_MAX              VARCHAR(50),
    DW_MAX              VARCHAR(50),
    CONSTRAINT PK_G_AE23_YUE_MX PRIMARY KEY (YUE, MLSN)
);
CREATE TABLE G_KC_C2_YUE_MX (
    YUE                 DATE NOT NULL,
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
    JJJE                NUMERIC(18,4),
    CONSTRAINT PK_G_KC_C2_YUE_MX PRIMARY KEY (YUE, MLSN, CHUKUDANLEIXING)
);
ALTER TABLE G_KC_C2_RI_MX ADD JJJE NUMERIC(18,4);
MERGE INTO G_KC_C2_RI_MX S
  USING (SELECT X.RIQI, X.MLSN, X.LX, SUM(X.SL * X.JJ) AS JJJE
         FROM (SELECT CAST(A.HUAJIASHIJIAN AS DATE) AS RIQI, COALESCE(B.MLSN, -1) AS MLSN,
                 COALESCE(A.CHUKUDANLEIXING, '') AS LX, B.SL, B.JJ
               FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO
               WHERE A.HUAJIASHIJIAN IS NOT NULL) X
         GROUP BY X.RIQI, X.MLSN, X.LX) L
  ON S.RIQI = L.RIQI AND S.MLSN = L.MLSN AND S.CHUKUDANLEIXING = L.LX
  WHEN MATCHED THEN UPDATE SET S.JJJE = L.JJJE;
INSERT INTO G_AE23_YUE_MX (YUE, MLSN, KDCS, SL, DJ_HE, DJ_SHU, HJJE, MC_MAX, GG_MAX, DW_MAX)
  SELECT X.YUE, X.MLSN, SUM(X.KDCS), SUM(X.SL), SUM(X.DJ_HE), SUM(X.DJ_SHU), SUM(X.HJJE), MAX(X.MC_MAX),
    MAX(X.GG_MAX), MAX(X.DW_MAX)
  FROM (SELECT DATEADD(1 - EXTRACT(DAY FROM S.RIQI) DAY TO S.RIQI) AS YUE, S.MLSN, S.KDCS, S.SL, S.DJ_HE, S.DJ_SHU,
          S.HJJE, S.MC_MAX, S.GG_MAX, S.DW_MAX
        FROM G_AE23_RI_MX S) X
  GROUP BY X.YUE, X.MLSN;
INSERT INTO G_KC_C2_YUE_MX (YUE, MLSN, CHUKUDANLEIXING, HANGSHU, SL, SJ_MIN, SJ_MAX, SJ_HE, SJ_SHU, SJJE, LRJE,
    MC_MAX, GG_MAX, DW_MAX, JJJE)
  SELECT X.YUE, X.MLSN, X.CHUKUDANLEIXING, SUM(X.HANGSHU), SUM(X.SL), MIN(X.SJ_MIN), MAX(X.SJ_MAX), SUM(X.SJ_HE),
    SUM(X.SJ_SHU), SUM(X.SJJE), SUM(X.LRJE), MAX(X.MC_MAX), MAX(X.GG_MAX), MAX(X.DW_MAX), SUM(X.JJJE)
  FROM (SELECT DATEADD(1 - EXTRACT(DAY FROM S.RIQI) DAY TO S.RIQI) AS YUE, S.MLSN, S.CHUKUDANLEIXING, S.HANGSHU,
          S.SL, S.SJ_MIN, S.SJ_MAX, S.SJ_HE, S.SJ_SHU, S.SJJE, S.LRJE, S.MC_MAX, S.GG_MAX, S.DW_MAX, S.JJJE
        FROM G_KC_C2_RI_MX S) X
  GROUP BY X.YUE, X.MLSN, X.CHUKUDANLEIXING;
