// Does nothing; only its file version matters to the tests.
int main()
{
    return 0;
}
