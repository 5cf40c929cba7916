-- The service codes a company database comes with. The air ticket is the
-- first sellable service (code 1, which is also the posting kind of a
-- refund registered on the service form); the other rows name the fixed
-- posting kinds that share the customer and vendor ledgers with the
-- services and are offered on no service list (category 0). A company's
-- own name for a code is kept: the rows are only added where missing.
INSERT IGNORE INTO services (servcode, servname, servename, incomegl, expensgl, catag, sn) VALUES
  (1,  'تذاكر طيران', 'Air Tickets', '', '', 1, 1),
  (4,  'سند قبض', 'Receipt', '', '', 0, 0),
  (5,  'سند صرف', 'Payment', '', '', 0, 0),
  (8,  'تحفيص فرق تسوية', 'Settlement Difference', '', '', 0, 0),
  (9,  'ترحيل فرق تسوية', 'Settlement Difference Carried', '', '', 0, 0),
  (14, 'اشعار دائن', 'Credit Note', '', '', 0, 0),
  (15, 'اشعار مدين', 'Debit Note', '', '', 0, 0),
  (19, 'قيد يومية', 'Journal Entry', '', '', 0, 0),
  (22, 'رصيد افتتاحي', 'Open Balance', '', '', 0, 0);
