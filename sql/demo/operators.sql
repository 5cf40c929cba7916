-- Demo data of the operators database "vtx". The demo company holds a
-- receipt by cheque until the bank approves it (onhold), so that the
-- approval window has something to show.
INSERT INTO geninfo (genCompID, compname, compename, footer, at1, at2, at3, at4, et1, et2, et3, et4,
                     af1, af2, af3, af4, ef1, ef2, ef3, ef4, iataid, amadeusid, logo, url,
                     airfilepath, airfileformat, AirFileSuffix, trprint, RFAccFT, RFAccGL,
                     onhold, currsymbole, CurrName, currMinor, currdecimal, isexzero, isMultiDB)
SELECT 1, 'شركة فانتورو للسياحة والسفر', 'Vantoro Travel & Tourism',
       'طرابلس - شارع عمر المختار - هاتف 021-3334444',
       'شركة فانتورو للسياحة والسفر', 'خدمات الطيران والفنادق والتأشيرات', 'طرابلس - ليبيا', '',
       'Vantoro Travel & Tourism', 'Air, Hotels and Visas', 'Tripoli - Libya', '',
       'Noto Sans Arabic', 'Noto Sans Arabic', 'Noto Sans Arabic', 'Noto Sans Arabic',
       'Noto Sans', 'Noto Sans', 'Noto Sans', 'Noto Sans',
       '12345678', 'TIPVT2100', 'vantoro', 'www.vantoro.example',
       'C:_AirFiles', 'AIR', 'AIR', 1, '113011099', '113011099',
       1, 'LYD', 'دينار', 'درهم', 3, 0, 0
FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM geninfo);

INSERT IGNORE INTO branches (bid, bname) VALUES
 (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي'), (99, 'الإدارة العامة');

-- The reserved administrator "0000" (password "admin"), the manager of the
-- head office "0002" (password "5678", level 4, branch 99: the general
-- accounts and the postings of the services report) and a counter clerk
-- "0001" (password "1234").
INSERT IGNORE INTO login (userid, username, password50, userlevel, usersign, SkinDir, skinname,
                          officeid, tel, email, pcname)
VALUES ('0000', 'مدير النظام', SHA1('admin'), 4, 'AD', 'D:\\Skins', 'Golden', 1,
        '0910000000', 'admin@vantoro.example', 'DEMO'),
       ('0001', 'أحمد سالم', SHA1('1234'), 2, 'AS', 'D:\\Skins', 'Golden', 1,
        '0920000001', 'ahmed@vantoro.example', 'DEMO'),
       ('0002', 'سالم المبروك', SHA1('5678'), 4, 'SB', 'D:\\Skins', 'Golden', 99,
        '0920000002', 'salem@vantoro.example', 'DEMO');

-- The clerk's rights: the services, the cash box with its invoices, notes
-- and bank fees, the searches, the statements and reports the README walks
-- through, and the cash and credit invoices of the cashier file ("فوترة
-- نقدية", "فوترة آجلة": the cash sale and the credit invoice).
INSERT IGNORE INTO userights (userid, xdatabase,
  A1, A2, A3, A4, A6, A7, A8, A11, A13, A14, A15, A16, A17, A18, A19, A20, A21, A22, A23, A24,
  A25, A26, A27, A28, A29, A30, A31, A32, A33, A34, A45, A47, A48, A49, A50, A51, A52, A53,
  A62, A63, A65, A67, A69, A74, A80, A81, A85, A89)
VALUES ('0001', 'qorvdemo',
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

-- The manager holds every right of the demo company but the administrator's
-- menu; the administrator holds that too. "0000" gets every menu at his
-- login whatever his row says, but the rights form, the database switch
-- and the search across companies read his row.
INSERT IGNORE INTO userights (userid, xdatabase,
  A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, A17, A18, A19, A20,
  A21, A22, A23, A24, A25, A26, A27, A28, A29, A30, A31, A32, A33, A34, A35, A36, A37, A38,
  A39, A40, A41, A42, A43, A44, A45, A46, A47, A48, A49, A50, A51, A52, A53, A54, A55, A56,
  A57, A58, A59, A60, A61, A62, A63, A64, A65, A66, A67, A68, A69, A70, A71, A72, A73, A74,
  A75, A76, A77, A78, A79, A80, A81, A82, A83, A84, A85, A86, A87, A88, A89, A99)
VALUES ('0002', 'qorvdemo',
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0),
       ('0000', 'qorvdemo',
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
