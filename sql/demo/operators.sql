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

-- The reserved administrator "0000" (password "admin") and an ordinary
-- operator "0001" (password "1234") with the rights of a counter clerk.
INSERT IGNORE INTO login (userid, username, password50, userlevel, usersign, SkinDir, skinname,
                          officeid, tel, email, pcname)
VALUES ('0000', 'مدير النظام', SHA1('admin'), 4, 'AD', 'D:\\Skins', 'Golden', 1,
        '0910000000', 'admin@vantoro.example', 'DEMO'),
       ('0001', 'أحمد سالم', SHA1('1234'), 2, 'AS', 'D:\\Skins', 'Golden', 1,
        '0920000001', 'ahmed@vantoro.example', 'DEMO');

INSERT IGNORE INTO userights (userid, xdatabase, A1, A2, A3, A4, A6, A7, A8, A11, A13, A14, A15, A16,
  A17, A22, A23, A24, A25, A26, A27, A28, A29, A30, A31, A32, A33, A34, A45, A47, A48, A49, A50, A51,
  A52, A53, A62, A63, A65, A67, A69, A74, A85)
VALUES ('0001', 'qorvdemo', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1);
