// Operators, rights and the reference lists.
