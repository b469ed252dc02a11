-- 医保结算撤销(2208)与结算(2207)一样先记待确认记录,应答丢失时可以查询后补记
-- Existing rows are pending settlements (2207).
ALTER TABLE G_BA02_A2207A_2601 ADD OINFNO VARCHAR(10) DEFAULT '2207' NOT NULL;
