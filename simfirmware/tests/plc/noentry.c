/* A library without the program entry. */
int SomethingElse(void)
{
    return 0;
}
