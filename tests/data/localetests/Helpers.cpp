// A helper of a test, with no test class of its own.
int helper()
{
    return 1;
}
