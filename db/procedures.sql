/*
  Server-side objects the program relies on: sequences, the helper
  functions FUN_NOW() and FUN_GENUUID_D(), the stored procedures
  PROCE01 (next sequence value), PROCE02 (one-value lookup), PROCE03
  (server time) and PROCE04 (per-operator rights rows), and the BEFORE
  INSERT triggers that give every row its R_GUID and last-change time.

  Loaded after every file of schema/, so the trigger block at the end sees
  all tables.
*/

/* ---------------------------------------------------------------- sequences
   A value once taken is never given back: a failed write leaves a gap. */

-- document and batch numbers (backlog items, export layouts, stock
-- documents and issue batches, recipes, favourite orders, attachments)
CREATE SEQUENCE SEQ_KB01;
-- line ids and small keys (templates, notes, layout lines, ledger entries,
-- issue lines, trace codes, call-log rows, menu rows, follow-ups)
CREATE SEQUENCE SEQ_KB02;
CREATE SEQUENCE SEQ_G_3MLBSN;
CREATE SEQUENCE SEQ_G_3MMXSN;
CREATE SEQUENCE SEQ_G_AE01_A1_USERSN;
CREATE SEQUENCE SEQ_G_AE02_A1_DEPTSN;
CREATE SEQUENCE SEQ_G_JCXXBAAC001;
CREATE SEQUENCE SEQ_G_GUAHAO_A1_DANJUHAO;
CREATE SEQUENCE SEQ_G_AE23_DANJUHAO;
CREATE SEQUENCE SEQ_G_MZRZ_SN;
CREATE SEQUENCE SEQ_G_MZYZ_SN;
CREATE SEQUENCE SEQ_G_YIXUEZHENGMINGWENSHU_SN;
CREATE SEQUENCE SEQ_G_KC_P1_PANDIANDANJUHAO;
CREATE SEQUENCE SEQ_G_YBJK_KUCUN_BCHNO;
CREATE SEQUENCE SEQ_G_YBJK_MSGID_SUFFIX_4CHARS;

/* --------------------------------------------------------------- exceptions */

CREATE EXCEPTION EX_PROCE01_SEQNAME
  '序列名 "@1" 不是本数据库的用户序列,拒绝取值';
CREATE EXCEPTION EX_PROCE01_COUNT
  '一次取值的个数必须大于0';
CREATE EXCEPTION EX_PROCE02_NOT_SELECT
  '单值查询只接受 SELECT 语句,拒绝执行';

SET TERM ^ ;

/* ---------------------------------------------------------------- functions */

-- The server's current time (milliseconds included). Within one statement
-- every call gives the same value, so the times written by one statement
-- agree with each other.
CREATE OR ALTER FUNCTION FUN_NOW
RETURNS TIMESTAMP
AS
BEGIN
  RETURN CURRENT_TIMESTAMP;
END^

-- A new random unique id as 36 characters (8-4-4-4-12 hexadecimal groups).
CREATE OR ALTER FUNCTION FUN_GENUUID_D
RETURNS VARCHAR(36)
AS
BEGIN
  RETURN UUID_TO_CHAR(GEN_UUID());
END^

/* --------------------------------------------------------------- procedures */

-- Next value of a sequence, or with HOWMANY > 1 the last of a block of that
-- many values taken at once (the block is LAST - HOWMANY + 1 .. LAST). The
-- busy sequences of the desks are named here and taken directly; any other
-- name is checked against the user sequences of this database before it is
-- put into the statement text, so nothing but a sequence name ever reaches
-- EXECUTE STATEMENT. Values are taken outside transaction control: a
-- rollback never gives one back.
CREATE OR ALTER PROCEDURE PROCE01 (SEQNAME VARCHAR(100), HOWMANY INTEGER = 1)
RETURNS (NEXTVALUE BIGINT)
AS
  DECLARE VARIABLE N VARCHAR(100);
  DECLARE VARIABLE C INTEGER;
BEGIN
  N = UPPER(TRIM(COALESCE(SEQNAME, '')));
  C = COALESCE(HOWMANY, 1);
  IF (C < 1) THEN
    EXCEPTION EX_PROCE01_COUNT;
  IF (N = 'SEQ_KB02') THEN
    NEXTVALUE = GEN_ID(SEQ_KB02, C);
  ELSE IF (N = 'SEQ_KB01') THEN
    NEXTVALUE = GEN_ID(SEQ_KB01, C);
  ELSE IF (N = 'SEQ_G_AE23_DANJUHAO') THEN
    NEXTVALUE = GEN_ID(SEQ_G_AE23_DANJUHAO, C);
  ELSE IF (N = 'SEQ_G_GUAHAO_A1_DANJUHAO') THEN
    NEXTVALUE = GEN_ID(SEQ_G_GUAHAO_A1_DANJUHAO, C);
  ELSE IF (N = 'SEQ_G_JCXXBAAC001') THEN
    NEXTVALUE = GEN_ID(SEQ_G_JCXXBAAC001, C);
  ELSE IF (N = 'SEQ_G_MZYZ_SN') THEN
    NEXTVALUE = GEN_ID(SEQ_G_MZYZ_SN, C);
  ELSE IF (N = 'SEQ_G_MZRZ_SN') THEN
    NEXTVALUE = GEN_ID(SEQ_G_MZRZ_SN, C);
  ELSE
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS G
                    WHERE G.RDB$GENERATOR_NAME = :N
                      AND COALESCE(G.RDB$SYSTEM_FLAG, 0) = 0)) THEN
      EXCEPTION EX_PROCE01_SEQNAME USING (:N);
    IF (C = 1) THEN
      EXECUTE STATEMENT 'SELECT NEXT VALUE FOR "' || REPLACE(N, '"', '""') || '" FROM RDB$DATABASE'
        INTO :NEXTVALUE;
    ELSE
      EXECUTE STATEMENT ('SELECT GEN_ID("' || REPLACE(N, '"', '""') || '", CAST(:C AS INTEGER)) '
                         || 'FROM RDB$DATABASE') (C := :C)
        INTO :NEXTVALUE;
  END
  SUSPEND;
END^

-- One-value lookup: the first column of the first row of a SELECT, in the
-- output of the requested type (INTEGER, DECIMAL, VARCHAR, TIMESTAMP,
-- BOOLEAN). No row, a NULL value or an unknown type leave every output NULL.
-- Only SELECT (or WITH ... SELECT) statements are run.
CREATE OR ALTER PROCEDURE PROCE02 (SQLSTR VARCHAR(510), OUTFIELDTYPE VARCHAR(20))
RETURNS (
  OUTVARCHAR   VARCHAR(510),
  OUTDECIMAL   DECIMAL(12,4),
  OUTTIMESTAMP TIMESTAMP,
  OUTINTEGER   INTEGER,
  OUTBOOLEAN   BOOLEAN)
AS
  DECLARE VARIABLE T VARCHAR(20);
  DECLARE VARIABLE S VARCHAR(510);
  DECLARE VARIABLE V VARCHAR(8191);
BEGIN
  OUTVARCHAR = NULL;
  OUTDECIMAL = NULL;
  OUTTIMESTAMP = NULL;
  OUTINTEGER = NULL;
  OUTBOOLEAN = NULL;
  T = UPPER(TRIM(COALESCE(OUTFIELDTYPE, '')));
  S = TRIM(COALESCE(SQLSTR, ''));
  WHILE (S <> '' AND LEFT(S, 1) IN (ASCII_CHAR(9), ASCII_CHAR(10), ASCII_CHAR(13), ' ')) DO
    S = SUBSTRING(S FROM 2);
  IF (NOT (UPPER(LEFT(S, 6)) = 'SELECT' OR UPPER(LEFT(S, 4)) = 'WITH')) THEN
    EXCEPTION EX_PROCE02_NOT_SELECT;

  IF (T = 'INTEGER') THEN
    FOR EXECUTE STATEMENT S INTO :OUTINTEGER DO LEAVE;
  ELSE IF (T = 'DECIMAL') THEN
    FOR EXECUTE STATEMENT S INTO :OUTDECIMAL DO LEAVE;
  ELSE IF (T = 'VARCHAR') THEN
  BEGIN
    FOR EXECUTE STATEMENT S INTO :V DO LEAVE;
    OUTVARCHAR = LEFT(V, 510);
  END
  ELSE IF (T = 'TIMESTAMP') THEN
    FOR EXECUTE STATEMENT S INTO :OUTTIMESTAMP DO LEAVE;
  ELSE IF (T = 'BOOLEAN') THEN
    FOR EXECUTE STATEMENT S INTO :OUTBOOLEAN DO LEAVE;
  SUSPEND;
END^

-- The database server's current date and time.
CREATE OR ALTER PROCEDURE PROCE03
RETURNS (DBDATETIME TIMESTAMP)
AS
BEGIN
  DBDATETIME = FUN_NOW();
  SUSPEND;
END^

-- Adds the missing rights rows: one per operator and right of the catalogue,
-- not granted. Existing rows keep their grant.
CREATE OR ALTER PROCEDURE PROCE04
AS
BEGIN
  INSERT INTO G_AC03_A2 (USERSN, QUANXIANSN, SHIFOUSHOUQUAN)
    SELECT U.USERSN, R.QUANXIANSN, FALSE
    FROM G_AE01_A1 U CROSS JOIN G_AC03_A1 R
    WHERE NOT EXISTS (SELECT 1 FROM G_AC03_A2 X
                      WHERE X.USERSN = U.USERSN AND X.QUANXIANSN = R.QUANXIANSN);
END^

/* ------------------------------------------------------ row identity triggers
   Every table that has R_GUID, R_LASTMODIFYTIME or R_LASMODIFYTIME gets one
   BEFORE INSERT trigger that fills the columns an INSERT leaves NULL.
   Written as a loop over the catalogue so that tables added to the schema
   files later are covered without listing them here. Re-running the block
   only replaces the same triggers. */

EXECUTE BLOCK
AS
  DECLARE VARIABLE REL VARCHAR(63);
  DECLARE VARIABLE RELID INTEGER;
  DECLARE VARIABLE HAS_GUID INTEGER;
  DECLARE VARIABLE HAS_TIME INTEGER;
  DECLARE VARIABLE HAS_TIME2 INTEGER;
  DECLARE VARIABLE TRG VARCHAR(63);
  DECLARE VARIABLE BODY VARCHAR(2000);
BEGIN
  -- A transaction of its own: it sees every table and function committed
  -- so far, even when the script runner's transaction started earlier.
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    FOR SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$RELATION_ID
        FROM RDB$RELATIONS R
        WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
          AND R.RDB$VIEW_BLR IS NULL
          AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0
        ORDER BY R.RDB$RELATION_NAME
        INTO :REL, :RELID
    DO
    BEGIN
      SELECT
        COUNT(CASE WHEN TRIM(F.RDB$FIELD_NAME) = 'R_GUID' THEN 1 END),
        COUNT(CASE WHEN TRIM(F.RDB$FIELD_NAME) = 'R_LASTMODIFYTIME' THEN 1 END),
        COUNT(CASE WHEN TRIM(F.RDB$FIELD_NAME) = 'R_LASMODIFYTIME' THEN 1 END)
      FROM RDB$RELATION_FIELDS F
      WHERE F.RDB$RELATION_NAME = :REL
      INTO :HAS_GUID, :HAS_TIME, :HAS_TIME2;

      IF (HAS_GUID + HAS_TIME + HAS_TIME2 > 0) THEN
      BEGIN
        -- identifiers are at most 31 characters
        IF (CHAR_LENGTH(REL) <= 28) THEN
          TRG = 'BI_' || REL;
        ELSE
          TRG = 'BI_' || LEFT(REL, 20) || '_' || RELID;

        BODY = '';
        IF (HAS_GUID > 0) THEN
          BODY = BODY || 'IF (NEW.R_GUID IS NULL) THEN NEW.R_GUID = FUN_GENUUID_D(); ';
        IF (HAS_TIME > 0) THEN
          BODY = BODY || 'IF (NEW.R_LASTMODIFYTIME IS NULL) THEN NEW.R_LASTMODIFYTIME = FUN_NOW(); ';
        IF (HAS_TIME2 > 0) THEN
          BODY = BODY || 'IF (NEW.R_LASMODIFYTIME IS NULL) THEN NEW.R_LASMODIFYTIME = FUN_NOW(); ';

        EXECUTE STATEMENT
          'CREATE OR ALTER TRIGGER "' || TRG || '" FOR "' || REL || '" '
          || 'ACTIVE BEFORE INSERT POSITION 0 AS BEGIN ' || BODY || 'END';
      END
    END
  END
END^

SET TERM ; ^
