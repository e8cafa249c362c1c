-- The Quillmate database. Made once, when data/orgdb.db does not exist yet; the program
-- never alters these tables. Its own tables, indexes and triggers beside them are listed
-- in ownschema.cpp and created, when absent, whenever a database is opened.
--
-- Conventions:
--  * Dates and times are ISO texts (yyyy-MM-dd, HH:mm:ss; for mail yyyy-MM-dd HH:mm:ss,
--    local time), written by the program or filled by the database; the program shows them
--    in the user's locale.
--  * Text compares without regard to case, as the searches expect (COLLATE NOCASE; the
--    program registers a NOCASE of its own that does so for every script).
--  * Yes/no columns hold TRUE (1) or FALSE (0); SQL compares them with "= true".
--  * No keys: rows are addressed by SQLite's rowid. LINK is the third column of links.
PRAGMA journal_mode = WAL;

CREATE TABLE plan (
  NAME     TEXT COLLATE NOCASE,
  CONTENT  LONGTEXT COLLATE NOCASE,
  FROMDATE TEXT COLLATE NOCASE,
  TODATE   TEXT COLLATE NOCASE,
  AUTHOR   TEXT COLLATE NOCASE
);

CREATE TABLE workMemo (
  TITLE   TEXT COLLATE NOCASE,
  CONTENT LONGTEXT COLLATE NOCASE,
  DATE    DATE DEFAULT (date('now', 'localtime'))
);

CREATE TABLE diary (
  DATE    DATE DEFAULT (date('now', 'localtime')),
  HEART   TEXT COLLATE NOCASE,
  CONTENT LONGTEXT COLLATE NOCASE
);

CREATE TABLE linkman (
  NAME    TEXT COLLATE NOCASE,
  TEL     TEXT COLLATE NOCASE,
  FAX     TEXT COLLATE NOCASE,
  EMAIL   TEXT COLLATE NOCASE,
  ADDR    TEXT COLLATE NOCASE,
  COMPANY TEXT COLLATE NOCASE,
  QQ      TEXT COLLATE NOCASE,
  KIND    TEXT COLLATE NOCASE
);

CREATE TABLE awake (
  DATE    TEXT COLLATE NOCASE,
  TIME    TEXT COLLATE NOCASE,
  CONTENT LONGTEXT COLLATE NOCASE
);

CREATE TABLE appointment (
  LINKMAN TEXT COLLATE NOCASE,
  DATE    TEXT COLLATE NOCASE,
  TIME    TEXT COLLATE NOCASE,
  PLACE   TEXT COLLATE NOCASE,
  CONTENT LONGTEXT COLLATE NOCASE,
  ENABLE  BOOLEAN NOT NULL DEFAULT FALSE CHECK (ENABLE IN (0, 1))
);

CREATE TABLE links (
  NAME TEXT COLLATE NOCASE,
  KIND TEXT COLLATE NOCASE,
  LINK TEXT COLLATE NOCASE
);

CREATE TABLE mail (
  "FROM"  TEXT COLLATE NOCASE,
  "TO"    TEXT COLLATE NOCASE,
  CC      TEXT COLLATE NOCASE,
  SUBJECT TEXT COLLATE NOCASE,
  ATTACH  TEXT,
  CONTENT LONGTEXT COLLATE NOCASE,
  DATE    DATETIME DEFAULT (datetime('now', 'localtime')),
  KIND    TEXT COLLATE NOCASE DEFAULT '0'
);

CREATE TABLE mailid (
  msgid TEXT
);

CREATE TABLE account (
  "USER"     TEXT COLLATE NOCASE,
  "PASSWORD" TEXT,
  POP        TEXT COLLATE NOCASE,
  SMTP       TEXT COLLATE NOCASE
);

CREATE TABLE doc (
  fname TEXT COLLATE NOCASE,
  path  TEXT,
  KIND  TEXT COLLATE NOCASE,
  TITLE TEXT COLLATE NOCASE
);
