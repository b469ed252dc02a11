-- The schema revision of this database, a record of the program's own beside the data version
-- in G_AC01. One row per revision the database reached (made by the create scripts, caught up
-- from an earlier build, or upgraded by a numbered step); the highest is the current one.
CREATE TABLE DB_SCHEMA_REVISION (
    REVISION            INTEGER NOT NULL,
    REACHED_AT          TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    REACHED_BY          VARCHAR(20),
    CONSTRAINT PK_DB_SCHEMA_REVISION PRIMARY KEY (REVISION)
);

-- An upgrade under way: written before its first step and removed with its last. A row found
-- at start means an upgrade was cut off; the database is then restored from the backup named
-- here before it is upgraded again, and never used as it is.
CREATE TABLE DB_SCHEMA_UPGRADE (
    FROM_REVISION       INTEGER NOT NULL,
    TO_REVISION         INTEGER NOT NULL,
    BACKUP_FILE         VARCHAR(1000),
    STARTED_AT          TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
