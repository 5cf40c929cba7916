-- The person file with its passports and scanned pages, the lookups its lists
-- draw on, the phone book and the two code lists of the pilgrimage menu.
-- Every statement may run again on an existing database.

-- Lookups of the person file. In each, the row with id 1 stands for "no
-- value": a person stores 1 where nothing was chosen, so that row is never
-- changed or deleted (the procedures refuse it too). `Status` 0 takes a row
-- off the lists and keeps its id for the persons that name it.
CREATE TABLE IF NOT EXISTS uxindx_countries (
  Countryid    INT NOT NULL AUTO_INCREMENT,
  InterCode    VARCHAR(3)  NULL,
  Countryname  VARCHAR(75) NULL,
  CountryEname VARCHAR(75) NULL,
  Code2        VARCHAR(2)  NULL,
  Code3        VARCHAR(3)  NULL,
  Nation       VARCHAR(75) NULL,
  Status       INT NOT NULL DEFAULT 1,
  PRIMARY KEY (Countryid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_relations (
  relationid   INT NOT NULL AUTO_INCREMENT,
  RelationName VARCHAR(75) NULL,
  Status       INT NOT NULL DEFAULT 1,
  PRIMARY KEY (relationid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_education (
  eduid    INT NOT NULL AUTO_INCREMENT,
  eduname  VARCHAR(75) NULL,
  EduEName VARCHAR(75) NULL,
  Status   INT NOT NULL DEFAULT 1,
  PRIMARY KEY (eduid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_titles (
  titleid    INT NOT NULL AUTO_INCREMENT,
  titleName  VARCHAR(75) NULL,
  titleEName VARCHAR(75) NULL,
  Status     INT NOT NULL DEFAULT 1,
  PRIMARY KEY (titleid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_maritalstatus (
  msid           INT NOT NULL AUTO_INCREMENT,
  MaritalStatus  VARCHAR(75) NULL,
  EMaritalStatus VARCHAR(75) NULL,
  Status         INT NOT NULL DEFAULT 1,
  PRIMARY KEY (msid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Three lookups that come with the database and no form writes.
CREATE TABLE IF NOT EXISTS uxindx_gender (
  Genderid   INT NOT NULL AUTO_INCREMENT,
  GenderName VARCHAR(45) NULL,
  status     INT NOT NULL DEFAULT 1,
  PRIMARY KEY (Genderid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_PassType (
  passtypeid INT NOT NULL AUTO_INCREMENT,
  TypeName   VARCHAR(45) NULL,
  status     INT NOT NULL DEFAULT 1,
  PRIMARY KEY (passtypeid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxindx_paxage (
  paxageid INT NOT NULL AUTO_INCREMENT,
  ageName  VARCHAR(45) NULL,
  status   INT NOT NULL DEFAULT 1,
  PRIMARY KEY (paxageid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO uxindx_countries (Countryid, InterCode, Countryname, CountryEname, Code2, Code3, Nation, Status)
  VALUES (1, '', '-', '-', '', '', '-', 1);
INSERT IGNORE INTO uxindx_relations (relationid, RelationName, Status) VALUES (1, '-', 1);
INSERT IGNORE INTO uxindx_education (eduid, eduname, EduEName, Status) VALUES (1, '-', '-', 1);
INSERT IGNORE INTO uxindx_titles (titleid, titleName, titleEName, Status) VALUES (1, '-', '-', 1);
INSERT IGNORE INTO uxindx_maritalstatus (msid, MaritalStatus, EMaritalStatus, Status) VALUES (1, '-', '-', 1);
INSERT IGNORE INTO uxindx_gender (Genderid, GenderName, status) VALUES (1, '-', 1), (2, 'ذكر', 1), (3, 'أنثى', 1);
INSERT IGNORE INTO uxindx_PassType (passtypeid, TypeName, status)
  VALUES (1, '-', 1), (2, 'عادي', 1), (3, 'دبلوماسي', 1), (4, 'خاص', 1), (5, 'وثيقة سفر', 1);
-- The person file stores age band 2 for every person it saves.
INSERT IGNORE INTO uxindx_paxage (paxageid, ageName, status)
  VALUES (1, '-', 1), (2, 'بالغ', 1), (3, 'طفل', 1), (4, 'رضيع', 1);

-- One row per person; the passport and the pictures hang on `personid`, one
-- row each. `seqid` orders the list of persons.
CREATE TABLE IF NOT EXISTS uxtemppersons (
  personid            INT NOT NULL AUTO_INCREMENT,
  seqid               INT NOT NULL DEFAULT 0,
  userid              INT NOT NULL DEFAULT 0,
  paxageid            INT NOT NULL DEFAULT 2,
  Titleid             INT NOT NULL DEFAULT 1,
  FirstName           VARCHAR(50) NULL,
  FatherName          VARCHAR(50) NULL,
  GrandName           VARCHAR(50) NULL,
  LastName            VARCHAR(50) NULL,
  MotherEname         VARCHAR(50) NULL,
  AFirstName          VARCHAR(50) NULL,
  AFatherName         VARCHAR(50) NULL,
  AGrandName          VARCHAR(50) NULL,
  ALastName           VARCHAR(50) NULL,
  AMother             VARCHAR(50) NULL,
  Nationid            INT NOT NULL DEFAULT 1,
  Genderid            INT NOT NULL DEFAULT 1,
  BirthDate           DATE NULL,
  BirthCountryid      INT NOT NULL DEFAULT 1,
  BirthCity           VARCHAR(50) NULL,
  MSid                INT NOT NULL DEFAULT 1,
  Eduid               INT NOT NULL DEFAULT 1,
  Sponserid           INT NOT NULL DEFAULT 0,
  RelationWithSponser INT NOT NULL DEFAULT 1,
  tel1                VARCHAR(30) NULL,
  Tel2                VARCHAR(30) NULL,
  Commid              INT NOT NULL DEFAULT 1,
  PRIMARY KEY (personid),
  KEY ix_uxtemppersons_user (userid, seqid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uxpassportemp (
  passid         INT NOT NULL AUTO_INCREMENT,
  personid       INT NOT NULL,
  PPNo           VARCHAR(20) NULL,
  PPType         INT NOT NULL DEFAULT 1,
  PPIssueCity    VARCHAR(50) NULL,
  PPIssueDate    DATE NULL,
  PPExpDate      DATE NULL,
  PPIssueCountry INT NOT NULL DEFAULT 1,
  Health_Status  INT NOT NULL DEFAULT 1,
  CAddaCity      VARCHAR(50) NULL,
  CAddCountry    INT NOT NULL DEFAULT 1,
  Agent          INT NOT NULL DEFAULT 1,
  mrz            VARCHAR(90) NULL,
  PRIMARY KEY (passid),
  UNIQUE KEY ux_uxpassportemp_person (personid),
  KEY ix_uxpassportemp_ppno (PPNo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The face picture and five scanned pages, each the file's bytes unchanged,
-- with a type per slot: 0 JPEG, 1 PNG, 2 bitmap, 9 none.
CREATE TABLE IF NOT EXISTS uxpassphototemp (
  passphotoid INT NOT NULL AUTO_INCREMENT,
  personid    INT NOT NULL,
  face1       LONGBLOB NULL,
  page1       LONGBLOB NULL,
  page2       LONGBLOB NULL,
  page3       LONGBLOB NULL,
  page4       LONGBLOB NULL,
  PAGE5       LONGBLOB NULL,
  facetype    INT NOT NULL DEFAULT 9,
  page1type   INT NOT NULL DEFAULT 9,
  page2type   INT NOT NULL DEFAULT 9,
  page3type   INT NOT NULL DEFAULT 9,
  page4type   INT NOT NULL DEFAULT 9,
  page5type   INT NOT NULL DEFAULT 9,
  PRIMARY KEY (passphotoid),
  UNIQUE KEY ux_uxpassphototemp_person (personid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The phone book: groups typed by number, contacts in one group each.
-- `Color` is the colour as the workstation stores it (red in the low byte,
-- blue in the high one); white unless one was chosen.
CREATE TABLE IF NOT EXISTS telcatagory (
  CatID    INT NOT NULL,
  Catagory VARCHAR(50) NULL,
  Color    INT NOT NULL DEFAULT 16777215,
  PRIMARY KEY (CatID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS telbook (
  Sn      INT NOT NULL AUTO_INCREMENT,
  Name    VARCHAR(100) NOT NULL,
  CatID   INT NOT NULL DEFAULT 0,
  Mobile  VARCHAR(50)  NULL,
  Tel1    VARCHAR(30)  NULL,
  Tel2    VARCHAR(30)  NULL,
  Tel3    VARCHAR(30)  NULL,
  Tel4    VARCHAR(30)  NULL,
  Fax     VARCHAR(30)  NULL,
  Email   VARCHAR(100) NULL,
  Site    VARCHAR(100) NULL,
  Address VARCHAR(200) NULL,
  Notes   VARCHAR(250) NULL,
  PRIMARY KEY (Sn),
  KEY ix_telbook_cat (CatID, Name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The pilgrimage menu's nationalities and kinships: a typed code and a name.
CREATE TABLE IF NOT EXISTS nations (
  NationID VARCHAR(10) NOT NULL,
  Nation   VARCHAR(75) NULL,
  PRIMARY KEY (NationID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS Depts (
  DeptID   VARCHAR(10) NOT NULL,
  DeptName VARCHAR(75) NULL,
  PRIMARY KEY (DeptID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
