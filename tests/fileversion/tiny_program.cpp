// Only its package metadata note (or the lack of one) matters.
int main()
{
    return 0;
}
