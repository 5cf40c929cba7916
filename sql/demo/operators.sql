-- Demo data of the operators database "vtx".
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
       0, 'LYD', 'دينار', 'درهم', 3, 0, 0
FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM geninfo);
