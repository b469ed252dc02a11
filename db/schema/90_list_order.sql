-- Indexes that give the long lists their order and the notice board its counts, so a list of a
-- year reads its first rows in index order instead of sorting every row of the range, and the
-- sign-in counts read a few index keys instead of every bill. Each statement stands alone, so a
-- database made before these indexes existed takes them by running this file (isql -i), and a
-- statement whose index is already there only fails on its own.

-- 门诊登记日志查询: by visit time, then log number
CREATE INDEX IX_G_MR_A1_MZSJ_SN ON G_MR_A1 (MENZHENSHIJIAN, MENZHENJILUSN);
-- 门诊登记日志查询, newest first: the latest logs with the number for the ties, walked in index
-- order without sorting the range
CREATE DESCENDING INDEX IX_G_MR_A1_MZSJ_SN_D ON G_MR_A1 (MENZHENSHIJIAN, MENZHENJILUSN);
-- 收费单据查询: the latest bills first
CREATE DESCENDING INDEX IX_G_AE23_A1_SFSJ_DJH_D ON G_AE23_A1 (SHOUFEISHIJIAN, SHOUFEIDANJUHAO);
-- 门诊处方医嘱查询统计: the latest orders first
CREATE DESCENDING INDEX IX_G_YIZHU_A1_YZSJ_SN_D ON G_YIZHU_A1 (YIZHUSHIJIAN, YIZHUJILUSN);
-- 出库明细账查询: by issue time, then document
CREATE INDEX IX_G_KC_C1_HJSJ_DJH ON G_KC_C1 (HUAJIASHIJIAN, CHUKUDANJUHAO);
-- the notice board: bills still owing (the same expression as its count)
CREATE INDEX IX_G_AE23_A1_QIANFEI ON G_AE23_A1 COMPUTED BY (XJ_A2K2 - XJ_A2K3 - XJ_A2K4);
