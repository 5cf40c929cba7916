-- Stored procedures of the person file and its lookups. The program calls
-- them inside its own transaction; none of them commits. Read by the mariadb
-- client and by the program's own script runner (both honour DELIMITER).

DROP PROCEDURE IF EXISTS uxsp_InserttempPersons2;
DROP PROCEDURE IF EXISTS uxsp_InsertUpdateCountries;
DROP PROCEDURE IF EXISTS uxsp_DeleteNation;
DROP PROCEDURE IF EXISTS uxsp_InsertRelation;
DROP PROCEDURE IF EXISTS uxsp_UpdateRelation;
DROP PROCEDURE IF EXISTS uxsp_DeleteRelation;
DROP PROCEDURE IF EXISTS uxsp_InsertEducation;
DROP PROCEDURE IF EXISTS uxsp_UpdateEducation;
DROP PROCEDURE IF EXISTS uxsp_DeleteEducation;
DROP PROCEDURE IF EXISTS uxsp_InsertTitle;
DROP PROCEDURE IF EXISTS uxsp_UpdateTitle;
DROP PROCEDURE IF EXISTS uxsp_DeleteTitle;
DROP PROCEDURE IF EXISTS uxsp_InsertMaritalStatus;
DROP PROCEDURE IF EXISTS uxsp_UpdateDeleteMaritalStatus;
DROP PROCEDURE IF EXISTS uxsp_RequireText;
DROP PROCEDURE IF EXISTS uxsp_RequireListRow;

DELIMITER $$

-- A person with its passport and pictures, in three rows. A passport number
-- already on file names the person who holds it: when that is the person
-- being saved (the one the workstation opened, handed in @uxOpenedPerson, or
-- one with the same first names and surnames) its three rows are rewritten
-- in place, so a person opened and saved again stays one person. A passport
-- number held by anybody else is refused, naming the holder, and nothing is
-- written. Answers with the person's id.
CREATE PROCEDURE uxsp_InserttempPersons2(
  IN PTitleid INT,
  IN PFirstName VARCHAR(50), IN PFatherName VARCHAR(50), IN PGrandName VARCHAR(50),
  IN PLastName VARCHAR(50), IN Pmother VARCHAR(50),
  IN PAFirstName VARCHAR(50), IN PAFatherName VARCHAR(50), IN PAGrandName VARCHAR(50),
  IN PALastName VARCHAR(50), IN PAmother VARCHAR(50),
  IN PpaxAgeid INT, IN PNationId INT, IN PGenderID INT, IN PBirthDate DATE,
  IN PBirthCountryID INT, IN PBirthCity VARCHAR(50), IN PMSID INT, IN PEduID INT,
  IN PSponserId INT, IN PRelationWithSponser INT, IN PUserid INT,
  IN PTel1 VARCHAR(30), IN PTel2 VARCHAR(30), IN PCommid INT,
  IN pPPNo VARCHAR(20), IN pPPType INT, IN pPPIssueCity VARCHAR(50),
  IN pPPIssueDate DATE, IN pPPExpDate DATE, IN pPPIssueCountry INT,
  IN pHealth_Status INT, IN pCAddaCity VARCHAR(50), IN pCAddCountry INT, IN pAgent INT,
  IN pmrz VARCHAR(90),
  IN pface1 LONGBLOB, IN ppage1 LONGBLOB, IN ppage2 LONGBLOB, IN ppage3 LONGBLOB,
  IN ppage4 LONGBLOB, IN ppage5 LONGBLOB,
  IN pfaceType INT, IN pPageType1 INT, IN pPageType2 INT, IN pPageType3 INT,
  IN pPageType4 INT, IN pPageType5 INT)
BEGIN
  DECLARE vPerson INT DEFAULT NULL;
  DECLARE vPPNo VARCHAR(20) DEFAULT UPPER(TRIM(IFNULL(pPPNo, '')));
  DECLARE vSame INT DEFAULT NULL;
  DECLARE vHolder VARCHAR(200) DEFAULT NULL;
  DECLARE vMessage VARCHAR(128) DEFAULT NULL;
  IF TRIM(IFNULL(PFirstName, '')) = '' AND TRIM(IFNULL(PAFirstName, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'يجب ادخال الاسم بصورة صحيحة';
  END IF;
  IF TRIM(IFNULL(PLastName, '')) = '' AND TRIM(IFNULL(PALastName, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'يجب ادخال البيان بصورة صحيحة';
  END IF;
  IF vPPNo <> '' THEN
    -- Two workstations saving the same passport must not make two persons
    -- of it: the passport's gate row (checkgate, which exists beforehand)
    -- is locked first, so the second waits there for the first to end and
    -- then finds its person. The look reads plainly, as the transaction's
    -- first read (its view, at REPEATABLE READ, taken once the gate is
    -- held, holds every save of the passport): a locking one found no row
    -- to lock when the passport is new and held, at REPEATABLE READ, the
    -- index's gap there, where two saves of different new passports each
    -- waited to put theirs in for the other's look.
    UPDATE checkgate SET passes = passes + 1
      WHERE gate = 'passport' AND share = CRC32(WEIGHT_STRING(RTRIM(vPPNo))) MOD 1024;
    SELECT MIN(personid) INTO vPerson FROM uxpassportemp WHERE PPNo = vPPNo;
  END IF;
  IF vPerson IS NOT NULL AND vPerson <> IFNULL(@uxOpenedPerson, 0) THEN
    SELECT IF(TRIM(IFNULL(FirstName, '')) = TRIM(IFNULL(PFirstName, ''))
              AND TRIM(IFNULL(LastName, '')) = TRIM(IFNULL(PLastName, ''))
              AND TRIM(IFNULL(AFirstName, '')) = TRIM(IFNULL(PAFirstName, ''))
              AND TRIM(IFNULL(ALastName, '')) = TRIM(IFNULL(PALastName, '')), 1, 0),
           CONCAT_WS(' ', NULLIF(TRIM(AFirstName), ''), NULLIF(TRIM(AFatherName), ''),
                     NULLIF(TRIM(ALastName), ''), NULLIF(TRIM(FirstName), ''), NULLIF(TRIM(LastName), ''))
      INTO vSame, vHolder
      FROM uxtemppersons WHERE personid = vPerson;
    IF IFNULL(vSame, 0) = 0 THEN
      SET vMessage = LEFT(CONCAT('رقم الجواز ', vPPNo, ' مسجل باسم ', IFNULL(vHolder, ''),
                                 ' (رقم ', vPerson, ')، لم يحفظ شيء'), 128);
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMessage;
    END IF;
  END IF;
  IF vPerson IS NULL THEN
    INSERT INTO uxtemppersons (userid, paxageid, Titleid, FirstName, FatherName, GrandName, LastName,
        MotherEname, AFirstName, AFatherName, AGrandName, ALastName, AMother, Nationid, Genderid,
        BirthDate, BirthCountryid, BirthCity, MSid, Eduid, Sponserid, RelationWithSponser, tel1, Tel2,
        Commid)
      VALUES (PUserid, PpaxAgeid, PTitleid, PFirstName, PFatherName, PGrandName, PLastName,
        Pmother, PAFirstName, PAFatherName, PAGrandName, PALastName, PAmother, PNationId, PGenderID,
        PBirthDate, PBirthCountryID, PBirthCity, PMSID, PEduID, PSponserId, PRelationWithSponser,
        PTel1, PTel2, PCommid);
    SET vPerson = LAST_INSERT_ID();
    UPDATE uxtemppersons SET seqid = vPerson WHERE personid = vPerson;
    INSERT INTO uxpassportemp (personid) VALUES (vPerson);
    INSERT INTO uxpassphototemp (personid) VALUES (vPerson);
  ELSE
    UPDATE uxtemppersons SET paxageid = PpaxAgeid, Titleid = PTitleid, FirstName = PFirstName,
        FatherName = PFatherName, GrandName = PGrandName, LastName = PLastName, MotherEname = Pmother,
        AFirstName = PAFirstName, AFatherName = PAFatherName, AGrandName = PAGrandName,
        ALastName = PALastName, AMother = PAmother, Nationid = PNationId, Genderid = PGenderID,
        BirthDate = PBirthDate, BirthCountryid = PBirthCountryID, BirthCity = PBirthCity, MSid = PMSID,
        Eduid = PEduID, Sponserid = PSponserId, RelationWithSponser = PRelationWithSponser,
        tel1 = PTel1, Tel2 = PTel2, Commid = PCommid
      WHERE personid = vPerson;
    -- A person saved before its passport or picture row existed gets them now.
    INSERT IGNORE INTO uxpassportemp (personid) VALUES (vPerson);
    INSERT IGNORE INTO uxpassphototemp (personid) VALUES (vPerson);
  END IF;
  UPDATE uxpassportemp SET PPNo = vPPNo, PPType = pPPType, PPIssueCity = pPPIssueCity,
      PPIssueDate = pPPIssueDate, PPExpDate = pPPExpDate, PPIssueCountry = pPPIssueCountry,
      Health_Status = pHealth_Status, CAddaCity = pCAddaCity, CAddCountry = pCAddCountry,
      Agent = pAgent, mrz = pmrz
    WHERE personid = vPerson;
  -- The slots are what the operator sees: an empty slot stores no picture.
  UPDATE uxpassphototemp SET face1 = pface1, page1 = ppage1, page2 = ppage2, page3 = ppage3,
      page4 = ppage4, PAGE5 = ppage5,
      facetype = IF(pface1 IS NULL, 9, pfaceType), page1type = IF(ppage1 IS NULL, 9, pPageType1),
      page2type = IF(ppage2 IS NULL, 9, pPageType2), page3type = IF(ppage3 IS NULL, 9, pPageType3),
      page4type = IF(ppage4 IS NULL, 9, pPageType4), page5type = IF(ppage5 IS NULL, 9, pPageType5)
    WHERE personid = vPerson;
  SELECT vPerson AS personid;
END$$

-- The lookups' writers. Each refuses the row with id 1 (the "no value" row
-- that persons store) and a row already taken off the lists; a delete only
-- takes the row off the lists (Status 0), so the persons that name it keep a
-- valid id.

-- Refuses an empty name with `pMessage`.
CREATE PROCEDURE uxsp_RequireText(IN pText VARCHAR(255) CHARACTER SET utf8mb4,
  IN pMessage VARCHAR(255) CHARACTER SET utf8mb4)
BEGIN
  IF TRIM(IFNULL(pText, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = pMessage;
  END IF;
END$$

-- Refuses row `pId` of a lookup when it is row 1 or when it is no longer on
-- the lists (`pOnLists` false).
CREATE PROCEDURE uxsp_RequireListRow(IN pId INT, IN pOnLists BOOLEAN)
BEGIN
  IF pId = 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'لا يمكن حذف او تعديل البيان رقم 1، من اساسيات البرنامج';
  END IF;
  IF NOT pOnLists THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'هذا البيان غير موجود';
  END IF;
END$$

CREATE PROCEDURE uxsp_InsertUpdateCountries(IN optype CHAR(1), IN pid INT, IN pInterCode VARCHAR(3),
  IN pCountryname VARCHAR(75), IN pCountryEname VARCHAR(75), IN pCode2 VARCHAR(2), IN pCode3 VARCHAR(3),
  IN pNation VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pInterCode, 'يجب ادخال الرمز');
  CALL uxsp_RequireText(pCountryname, 'يجب ادخال الدولة');
  CALL uxsp_RequireText(pNation, 'يجب ادخال الجنسية');
  IF optype = 'I' THEN
    INSERT INTO uxindx_countries (InterCode, Countryname, CountryEname, Code2, Code3, Nation, Status)
      VALUES (pInterCode, pCountryname, pCountryEname, UPPER(pCode2), UPPER(pCode3), pNation, 1);
  ELSEIF optype = 'U' THEN
    CALL uxsp_RequireListRow(pid, EXISTS (SELECT 1 FROM uxindx_countries WHERE Countryid = pid AND Status <> 0));
    UPDATE uxindx_countries SET InterCode = pInterCode, Countryname = pCountryname,
        CountryEname = pCountryEname, Code2 = UPPER(pCode2), Code3 = UPPER(pCode3), Nation = pNation
      WHERE Countryid = pid;
  ELSE
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'optype must be I or U';
  END IF;
END$$

CREATE PROCEDURE uxsp_DeleteNation(IN pNationid INT)
BEGIN
  CALL uxsp_RequireListRow(pNationid, EXISTS (SELECT 1 FROM uxindx_countries WHERE Countryid = pNationid AND Status <> 0));
  UPDATE uxindx_countries SET Status = 0 WHERE Countryid = pNationid;
END$$

CREATE PROCEDURE uxsp_InsertRelation(IN pRelationName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pRelationName, 'يجب ادخال اسم صلة القرابة');
  INSERT INTO uxindx_relations (RelationName, Status) VALUES (pRelationName, 1);
END$$

CREATE PROCEDURE uxsp_UpdateRelation(IN pRelationid INT, IN pRelationName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pRelationName, 'يجب ادخال اسم صلة القرابة');
  CALL uxsp_RequireListRow(pRelationid, EXISTS (SELECT 1 FROM uxindx_relations WHERE relationid = pRelationid AND Status <> 0));
  UPDATE uxindx_relations SET RelationName = pRelationName WHERE relationid = pRelationid;
END$$

CREATE PROCEDURE uxsp_DeleteRelation(IN prelationid INT)
BEGIN
  CALL uxsp_RequireListRow(prelationid, EXISTS (SELECT 1 FROM uxindx_relations WHERE relationid = prelationid AND Status <> 0));
  UPDATE uxindx_relations SET Status = 0 WHERE relationid = prelationid;
END$$

CREATE PROCEDURE uxsp_InsertEducation(IN pEduName VARCHAR(75), IN pEduEName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pEduName, 'يجب ادخال المستوى التعليمي');
  INSERT INTO uxindx_education (eduname, EduEName, Status) VALUES (pEduName, pEduEName, 1);
END$$

CREATE PROCEDURE uxsp_UpdateEducation(IN pEduid INT, IN pEduName VARCHAR(75), IN pEduEName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pEduName, 'يجب ادخال المستوى التعليمي');
  CALL uxsp_RequireListRow(pEduid, EXISTS (SELECT 1 FROM uxindx_education WHERE eduid = pEduid AND Status <> 0));
  UPDATE uxindx_education SET eduname = pEduName, EduEName = pEduEName WHERE eduid = pEduid;
END$$

CREATE PROCEDURE uxsp_DeleteEducation(IN peduid INT)
BEGIN
  CALL uxsp_RequireListRow(peduid, EXISTS (SELECT 1 FROM uxindx_education WHERE eduid = peduid AND Status <> 0));
  UPDATE uxindx_education SET Status = 0 WHERE eduid = peduid;
END$$

CREATE PROCEDURE uxsp_InsertTitle(IN pTitleName VARCHAR(75), IN pTitleEName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pTitleName, 'يجب ادخال اسم الصفة');
  INSERT INTO uxindx_titles (titleName, titleEName, Status) VALUES (pTitleName, pTitleEName, 1);
END$$

CREATE PROCEDURE uxsp_UpdateTitle(IN pTitleid INT, IN pTitleName VARCHAR(75), IN pTitleEName VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pTitleName, 'يجب ادخال اسم الصفة');
  CALL uxsp_RequireListRow(pTitleid, EXISTS (SELECT 1 FROM uxindx_titles WHERE titleid = pTitleid AND Status <> 0));
  UPDATE uxindx_titles SET titleName = pTitleName, titleEName = pTitleEName WHERE titleid = pTitleid;
END$$

CREATE PROCEDURE uxsp_DeleteTitle(IN ptitleid INT)
BEGIN
  CALL uxsp_RequireListRow(ptitleid, EXISTS (SELECT 1 FROM uxindx_titles WHERE titleid = ptitleid AND Status <> 0));
  UPDATE uxindx_titles SET Status = 0 WHERE titleid = ptitleid;
END$$

CREATE PROCEDURE uxsp_InsertMaritalStatus(IN pMaritalStatus VARCHAR(75), IN pEMaritalStatus VARCHAR(75))
BEGIN
  CALL uxsp_RequireText(pMaritalStatus, 'يجب ادخال اسم الحالة الاجتماعية');
  INSERT INTO uxindx_maritalstatus (MaritalStatus, EMaritalStatus, Status)
    VALUES (pMaritalStatus, pEMaritalStatus, 1);
END$$

-- "U" changes the names, "D" takes the row off the lists (names not needed).
CREATE PROCEDURE uxsp_UpdateDeleteMaritalStatus(IN OpType CHAR(1), IN pmsid INT,
  IN pMaritalStatus VARCHAR(75), IN pEMaritalStatus VARCHAR(75))
BEGIN
  CALL uxsp_RequireListRow(pmsid, EXISTS (SELECT 1 FROM uxindx_maritalstatus WHERE msid = pmsid AND Status <> 0));
  IF OpType = 'U' THEN
    CALL uxsp_RequireText(pMaritalStatus, 'يجب ادخال اسم الحالة الاجتماعية');
    UPDATE uxindx_maritalstatus SET MaritalStatus = pMaritalStatus, EMaritalStatus = pEMaritalStatus
      WHERE msid = pmsid;
  ELSEIF OpType = 'D' THEN
    UPDATE uxindx_maritalstatus SET Status = 0 WHERE msid = pmsid;
  ELSE
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'OpType must be U or D';
  END IF;
END$$

DELIMITER ;
