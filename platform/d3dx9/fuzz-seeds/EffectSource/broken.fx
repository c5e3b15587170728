float a = 1;
#ifdef X
float b;
/* never closed
