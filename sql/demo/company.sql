-- Demo data of the company database: a chart of accounts of depth 6 and the
-- currencies LYD, USD and EUR.
INSERT IGNORE INTO acclist (ano, aname, acclevel, acctype, xcurr, accgroup) VALUES
 ('1', 'الأصول', 1, 0, 'LYD', '-1'),
 ('11', 'الأصول المتداولة', 2, 0, 'LYD', '-1'),
 ('111', 'النقدية بالخزائن', 3, 0, 'LYD', '-1'),
 ('11101', 'الخزائن', 4, 0, 'LYD', '-1'),
 ('111011', 'الخزينة الرئيسية', 5, 0, 'LYD', '-1'),
 ('111011001', 'خزينة المكتب الرئيسي - دينار', 6, 0, 'LYD', '-1'),
 ('111011002', 'خزينة المكتب الرئيسي - دولار', 6, 0, 'USD', '-1'),
 ('112', 'المصارف', 3, 0, 'LYD', '-1'),
 ('11201', 'المصارف المحلية', 4, 0, 'LYD', '-1'),
 ('112011', 'مصرف الجمهورية', 5, 0, 'LYD', '-1'),
 ('112011001', 'حساب جاري مصرف الجمهورية', 6, 0, 'LYD', '-1'),
 ('113', 'العملاء', 3, 0, 'LYD', '-1'),
 ('11301', 'عملاء الشركات', 4, 0, 'LYD', '-1'),
 ('113011', 'شركات ووكالات', 5, 0, 'LYD', '-1'),
 ('113011001', 'شركة النخيل للسفر', 6, 0, 'LYD', '-1'),
 ('113011002', 'وكالة الواحة للسياحة', 6, 0, 'LYD', '-1'),
 ('113011099', 'حساب المردودات', 6, 0, 'LYD', '-1'),
 ('115', 'العهد', 3, 0, 'LYD', '-1'),
 ('11501', 'العهد النقدية', 4, 0, 'LYD', '-1'),
 ('115011', 'عهد الموظفين', 5, 0, 'LYD', '-1'),
 ('115011001', 'عهدة المكتب الرئيسي', 6, 0, 'LYD', '-1'),
 ('2', 'الخصوم', 1, 1, 'LYD', '-1'),
 ('21', 'الخصوم المتداولة', 2, 1, 'LYD', '-1'),
 ('211', 'الموردون', 3, 1, 'LYD', '-1'),
 ('21101', 'موردو الطيران', 4, 1, 'LYD', '-1'),
 ('211011', 'شركات الطيران', 5, 1, 'LYD', '-1'),
 ('211011001', 'الخطوط الجوية الليبية', 6, 1, 'LYD', '-1'),
 ('211011002', 'الخطوط الأفريقية', 6, 1, 'LYD', '-1'),
 ('3', 'حقوق الملكية', 1, 0, 'LYD', '-1'),
 ('31', 'رأس المال', 2, 0, 'LYD', '-1'),
 ('311', 'رأس المال المدفوع', 3, 0, 'LYD', '-1'),
 ('31101', 'رأس مال الشركاء', 4, 0, 'LYD', '-1'),
 ('311011', 'حصص الشركاء', 5, 0, 'LYD', '-1'),
 ('311011001', 'رأس مال الشركة', 6, 0, 'LYD', '-1'),
 ('4', 'الإيرادات', 1, 1, 'LYD', '-1'),
 ('41', 'إيرادات النشاط', 2, 1, 'LYD', '-1'),
 ('411', 'عمولات التذاكر', 3, 1, 'LYD', '-1'),
 ('41101', 'عمولات الطيران', 4, 1, 'LYD', '-1'),
 ('411011', 'عمولات التذاكر الدولية', 5, 1, 'LYD', '-1'),
 ('411011001', 'عمولة تذاكر دولية', 6, 1, 'LYD', '-1'),
 ('42', 'إيرادات أخرى', 2, 1, 'LYD', '-1'),
 ('420', 'إيرادات ومصروفات مصرفية', 3, 1, 'LYD', '-1'),
 ('42002', 'عمولات مصرفية', 4, 1, 'LYD', '-1'),
 ('420021', 'عمولات تحصيل الصكوك', 5, 1, 'LYD', '-1'),
 ('420021001', 'عمولات وفوائد مصرفية', 6, 1, 'LYD', '-1'),
 ('5', 'المصروفات', 1, 0, 'LYD', '-1'),
 ('51', 'المصروفات التشغيلية', 2, 0, 'LYD', '-1'),
 ('510', 'خصومات المبيعات', 3, 0, 'LYD', '-1'),
 ('51001', 'خصم مسموح به', 4, 0, 'LYD', '-1'),
 ('511', 'الرواتب والأجور', 3, 0, 'LYD', '-1'),
 ('51101', 'رواتب الموظفين', 4, 0, 'LYD', '-1'),
 ('511011', 'الرواتب الأساسية', 5, 0, 'LYD', '-1'),
 ('511011001', 'رواتب الإدارة', 6, 0, 'LYD', '-1');

INSERT IGNORE INTO currnsz (sn, xcurr, name, xcurrx, decimalplace, xrate) VALUES
 (1, 'LYD', 'دينار', 'درهم', 3, 1),
 (2, 'USD', 'دولار', 'سنت', 2, 1),
 (3, 'EUR', 'يورو', 'سنت', 2, 1);

-- Two customers and two airlines on the demo chart, so that a service can be
-- registered straight away.
INSERT IGNORE INTO agencies (agencyid, agency, ename, tel1, maxdebit, GenCompID, GenAccNo, custype, xcurr) VALUES
 ('1', 'شركة النخيل للسفر', 'Nakheel Travel', '0213330001', 0, 1, '113011001', '1', 'LYD'),
 ('2', 'وكالة الواحة للسياحة', 'Waha Tours', '0213330002', 5000, 1, '113011002', '1', 'LYD');
INSERT IGNORE INTO vendors (code, vendorName, unicode, GLaccno, vendortype, officecomm, agentcomm, domcomm, domagentcomm,
                            iatano, GenCompID) VALUES
 (148, 'الخطوط الجوية الليبية', 'LN', '211011001', 'AIR', 7, 5, 5, 3, '77212345', 1),
 (569, 'الخطوط الأفريقية', '8U', '211011002', 'AIR', 5, 3, 5, 3, '77254321', 1);
INSERT IGNORE INTO exchangecurr (Fcurr, TCurr, xrate) VALUES
 ('LYD', 'LYD', 1), ('USD', 'USD', 1), ('EUR', 'EUR', 1),
 ('USD', 'LYD', 4.850000), ('LYD', 'USD', 0.206186), ('EUR', 'LYD', 5.250000), ('LYD', 'EUR', 0.190476);

-- The payment methods the receipt and payment vouchers offer: cash and cheque.
INSERT IGNORE INTO paymethods (PType, Pname, Pname_En) VALUES
 (0, 'نقدا', 'Cash'),
 (1, 'صك', 'Cheque');

-- What a clerk needs to try every form on the demo company: a customer and a
-- bank account in dollars, the airlines with their ticketing numbers, the
-- airports of a few routes, special commissions, and the counter clerk's
-- rights on the boxes and banks.
INSERT IGNORE INTO acclist (ano, aname, acclevel, acctype, xcurr, accgroup) VALUES
 ('112011002', 'حساب دولار مصرف الجمهورية', 6, 0, 'USD', '-1'),
 ('113011003', 'شركة المدار للخدمات النفطية', 6, 0, 'USD', '-1'),
 ('211011003', 'الخطوط الجوية القطرية', 6, 1, 'LYD', '-1'),
 ('211011004', 'الخطوط الجوية التركية', 6, 1, 'LYD', '-1');
INSERT IGNORE INTO agencies (agencyid, agency, ename, tel1, maxdebit, GenCompID, GenAccNo, custype, xcurr) VALUES
 ('3', 'شركة المدار للخدمات النفطية', 'Madar Oil Services', '0213330003', 20000, 1, '113011003', '1', 'USD');
INSERT IGNORE INTO vendors (code, vendorName, unicode, GLaccno, vendortype, officecomm, agentcomm, domcomm, domagentcomm,
                            iatano, GenCompID) VALUES
 (157, 'الخطوط الجوية القطرية', 'QR', '211011003', 'AIR', 5, 3, 0, 0, '77298765', 1),
 (235, 'الخطوط الجوية التركية', 'TK', '211011004', 'AIR', 6, 4, 0, 0, '77245678', 1);
INSERT IGNORE INTO airlines (CompID, code, name, country, status, commission, Agentcomm, GenAccNo, domesticomm,
                             domesticgenaccno) VALUES
 (148, 'LN', 'الخطوط الجوية الليبية', 'ليبيا', 1, 7, 5, '211011001', 5, '211011001'),
 (569, '8U', 'الخطوط الأفريقية', 'ليبيا', 1, 5, 3, '211011002', 5, '211011002'),
 (157, 'QR', 'الخطوط الجوية القطرية', 'قطر', 1, 5, 3, '211011003', 0, NULL),
 (235, 'TK', 'الخطوط الجوية التركية', 'تركيا', 1, 6, 4, '211011004', 0, NULL),
 (77, 'MS', 'مصر للطيران', 'مصر', 1, 5, 3, NULL, 0, NULL);
INSERT IGNORE INTO cities (code, name) VALUES
 ('TIP', 'طرابلس'), ('MJI', 'طرابلس - معيتيقة'), ('BEN', 'بنغازي'), ('MRA', 'مصراتة'), ('SEB', 'سبها'),
 ('TUN', 'تونس'), ('CAI', 'القاهرة'), ('IST', 'إسطنبول'), ('DOH', 'الدوحة'), ('DXB', 'دبي'),
 ('AMM', 'عمّان'), ('FCO', 'روما'), ('LHR', 'لندن'), ('CDG', 'باريس');
-- Special commissions: a customer's on an airline's tickets, a vendor's on an
-- airline's tickets by issue type and status, and a vendor's on another
-- carrier's tickets (the issue form's vendor commission).
INSERT IGNORE INTO spcomm (Vglaccno, Agencygl, Airlineid, AgencyID, AgencyName, AgencyComm) VALUES
 ('211011001', '113011002', 148, '2', 'وكالة الواحة للسياحة', 4),
 ('211011003', '113011001', 157, '1', 'شركة النخيل للسفر', 2.5);
INSERT IGNORE INTO vendorspcomm (Airlineid, vendorid, VendorComm, tktype, tktStatus) VALUES
 (148, 148, 8, 0, 'NW'), (148, 148, 6, 1, 'NW'), (157, 157, 6, 0, 'NW');
INSERT IGNORE INTO extspcomm (vendorid, airlineid, VendorComm) VALUES
 ('569', '157', 4), ('148', '235', 3);
INSERT IGNORE INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES
 ('0001', '111011001', 1, 1, 1), ('0001', '111011002', 1, 1, 1),
 ('0001', '112011001', 1, 1, 1), ('0001', '112011002', 1, 1, 1);

-- The administrator and the head office's manager work the same boxes and
-- banks as the clerk; a hotel service beside the air tickets; an expense
-- account that the custody and the petty payments of the demo documents
-- are spent on.
INSERT IGNORE INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES
 ('0000', '111011001', 1, 1, 1), ('0000', '111011002', 1, 1, 1),
 ('0000', '112011001', 1, 1, 1), ('0000', '112011002', 1, 1, 1),
 ('0002', '111011001', 1, 1, 1), ('0002', '111011002', 1, 1, 1),
 ('0002', '112011001', 1, 1, 1), ('0002', '112011002', 1, 1, 1);
INSERT IGNORE INTO services (servcode, servname, servename, incomegl, expensgl, catag, sn) VALUES
 (2, 'حجز فنادق', 'Hotel Booking', '', '', 1, 2);
INSERT IGNORE INTO acclist (ano, aname, acclevel, acctype, xcurr, accgroup) VALUES
 ('511011002', 'مصروفات المكتب', 6, 0, 'LYD', '-1');
-- Opening balances are entered against the company's capital.
INSERT IGNORE INTO openbalset (id, offsetacc) VALUES (1, '311011001');
-- The refunds account the company's settings name (RFAccFT and RFAccGL of
-- geninfo, 113011099): a registered refund is owed to it until approved,
-- so it is a customer of its own.
INSERT IGNORE INTO agencies (agencyid, agency, ename, tel1, maxdebit, GenCompID, GenAccNo, custype, xcurr) VALUES
 ('113011099', 'حساب المردودات', 'Refunds Account', '', 0, 1, '113011099', '1', 'LYD');
